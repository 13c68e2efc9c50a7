.shadertype fragment
main: .func kernel
loop: nop.stall
end
