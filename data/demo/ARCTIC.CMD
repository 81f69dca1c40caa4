; The northern hemisphere, azimuthal area-preserving around the north pole.
E
Z 25 -180 90 180
P A
G 15 30
L WORLD
D
