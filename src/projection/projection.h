// The projection in use: selecting it, and projecting points to the plane
// and back.
#pragma once

#include "projection/projection_state.h"

// Stores kind in Projection and computes its derived constants; the
// azimuthal kinds choose the pole from the window and reset the midpoint.
void SetProjection(ProjectionKind kind);

// The full forward projection in the current Projection. Orthographic also
// sets Depth. For an unknown kind x and y are not written.
void ProjectPoint(float lon, float lat, float& x, float& y);

// The inverse of ProjectPoint. Orthographic also sets Depth. For an unknown
// kind lon and lat are not written.
void InverseProject(float x, float y, float& lon, float& lat);
