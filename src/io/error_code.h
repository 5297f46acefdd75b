// ErrorCode: the loaders' result codes (0 = success) and the message each one shows.
#pragma once

#include <cstdint>

namespace player {

namespace ErrorCode {
constexpr int32_t Ok = 0;
constexpr int32_t FileNotFound = 0x0201;      // scene load
constexpr int32_t NoCameras = 0x0202;         // scene load
constexpr int32_t NoObjects = 0x0203;         // scene load
constexpr int32_t JpegInitFailure = 0x0801;   // JPEG decoding
constexpr int32_t JpegFileNotFound = 0x0802;  // no operation returns it
constexpr int32_t JpegWrongSize = 0x0803;     // a side above 1024
constexpr int32_t JpegBadFormat = 0x0804;     // pixels could not be decoded
constexpr int32_t JpegFreeFailure = 0x0805;
constexpr int32_t Malformed = -1;  // counts disagree or the data is malformed
}  // namespace ErrorCode

// The message of a code; -1 and every unknown code fall to the last row.
constexpr const char* errorMessage(int32_t code) {
    switch (code) {
        case 0x0201: return "QX3DS File Not Found!";
        case 0x0202: return "QX3DS No Cameras defined!";
        case 0x0203: return "QX3DS No Object defined!";
        case 0x0801: return "ijlInit Failure";
        case 0x0802: return "ijlRead File Not Found";
        case 0x0803: return "JPG Is Incorrect Size";
        case 0x0804: return "ijlRead Invalide File Format";
        case 0x0805: return "ijlFree Failure";
        default: return "QX3DS Internal Error";
    }
}

}  // namespace player
