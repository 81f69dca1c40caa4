; The southern hemisphere, azimuthal area-preserving around the south pole.
E
Z -90 -180 -25 180
P A
G 15 30
L WORLD
D
