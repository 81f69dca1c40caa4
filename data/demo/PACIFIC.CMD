; The Pacific, centred on 180 degrees: maps converted with --shift, low resolution.
E
P M
Z -60 100 70 260
G 20 20
L PACIFIC
D
