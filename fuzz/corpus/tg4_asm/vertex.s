.shadertype vertex
.section attribute
pos: .type vec4
.section varying
col: .type lowp vec4
.section const
k: .type float, #4
.word 1
.text
main: .func kernel
add.s32 $r1, $r2, k + 4
bra.p1 main
load.global $r1, $r2, 8
end
