# Placeholder until the font generator lands: no font sources yet.
set(GLOBRIX_FONT_SOURCES "")
set(GLOBRIX_FONT_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated")
