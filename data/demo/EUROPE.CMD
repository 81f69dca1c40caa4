; An orthographic globe centred on Europe, low-resolution coastlines.
E
P O 50 15
Z -90 -180 90 180
G 15 15
L WORLDL
D
