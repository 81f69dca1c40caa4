; North America in the Lambert conformal conical projection, touching at 45 N.
E
P L 45 -100
Z 12 -150 75 -50
G 10 10
L WORLDL
D
