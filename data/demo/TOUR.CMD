; All six views in turn, each saved to TOUR.PIC.
N TOUR
X WORLD
S
X LONLAT
S
X NAMERICA
S
X ARCTIC
S
X ANTARCT
S
X EUROPE
S
