; Plain longitude and latitude: Europe and the Mediterranean, low resolution.
E
P N
Z 30 -15 62 45
G 5 5
L WORLDL
D
