; The whole world in Mercator's projection, crude coastlines, borders and rivers.
E
P M
Z -70 -180 84 180
G 30 30
L WORLD
D
