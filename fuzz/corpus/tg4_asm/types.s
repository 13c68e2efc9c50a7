.typeinfo light, 32
.typeinfo light.pos, vec4, +0
.typeinfo light.color, vec4, +16
.section uniform
l: .type light, #2
.section const
s: .size 8
.ascii "ab\n"
.export l
f: .func static
.stacksize 16
mov.sw0120 $r1, $s5
sf.rcp $r2, $r3
end
