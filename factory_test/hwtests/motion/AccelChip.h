// The accelerometer chip as the two accelerometer tests reach it with "i2c-ctl": the bus per
// board family, the command lines that clear its offsets, and the offset register bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace accelchip {

int Bus();  // 1 on the SLAT and ZUK families, 0 otherwise
// Both lines of the offset reset for the chip of gBMA222: the write, then the read-back.
std::vector<std::string> ResetCommands();
// The offset register byte of a 16.16 offset, per chip.
uint8_t Bma222Byte(double offset);
uint8_t OtherChipByte(double offset);
// The writes of the three offsets in their order, then the read-back line.
std::vector<std::string> OffsetCommands(double x, double y, double z);

}  // namespace accelchip
