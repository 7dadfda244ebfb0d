#pragma once
// The start of a NIfTI-1 single file as bytes: where each field of the 348-byte header lies (the
// offsets the format fixes), and the 352 bytes of the header and its extension flag, read in the
// file's byte order or written in the machine's. The readers and the writer of runs and maps, and
// the demo data, all go through it, so each offset is written down once.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

namespace nifti1 {
inline constexpr std::size_t kSizeofHdr = 0;     // int32: the header's size, 348
inline constexpr std::size_t kRegular = 38;      // char: 'r'
inline constexpr std::size_t kDim = 40;          // int16[8]: the rank, then the sizes
inline constexpr std::size_t kIntentP1 = 56;     // float
inline constexpr std::size_t kIntentP2 = 60;     // float
inline constexpr std::size_t kIntentCode = 68;   // int16
inline constexpr std::size_t kDatatype = 70;     // int16
inline constexpr std::size_t kBitpix = 72;       // int16: bits per voxel
inline constexpr std::size_t kPixdim = 76;       // float[8]: qfac, then the size along each axis
inline constexpr std::size_t kVoxOffset = 108;   // float: where the image starts
inline constexpr std::size_t kSclSlope = 112;    // float
inline constexpr std::size_t kSclInter = 116;    // float
inline constexpr std::size_t kXyztUnits = 123;   // uint8
inline constexpr std::size_t kCalMax = 124;      // float
inline constexpr std::size_t kCalMin = 128;      // float
inline constexpr std::size_t kDescrip = 148;     // char[80]
inline constexpr std::size_t kQformCode = 252;   // int16
inline constexpr std::size_t kSformCode = 254;   // int16
inline constexpr std::size_t kQuatern = 256;     // float[3]: b, c, d
inline constexpr std::size_t kQoffset = 268;     // float[3]: x, y, z
inline constexpr std::size_t kSrow = 280;        // float[3][4]: the rows of the sform
inline constexpr std::size_t kMagic = 344;       // char[4]: "n+1" and its terminator
inline constexpr std::size_t kDescripSize = 80;  // bytes of the description field

inline constexpr std::int32_t kHeaderSize = 348;
inline constexpr std::int32_t kNifti2HeaderSize = 540;  // what a NIfTI-2 file starts with
inline constexpr std::size_t kImageOffset = 352;        // past the header and its extension flag
}  // namespace nifti1

class NiftiHeaderBytes {
  public:
    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }

    // The field at `offset`, in the byte order setSwapped chose.
    template <typename T>
    T at(std::size_t offset) const {
        std::array<unsigned char, sizeof(T)> raw;
        std::memcpy(raw.data(), bytes_.data() + offset, sizeof(T));
        if (swapped_) std::reverse(raw.begin(), raw.end());
        return std::bit_cast<T>(raw);
    }
    void setSwapped(bool swapped) { swapped_ = swapped; }
    bool swapped() const { return swapped_; }

    // Stores a field in the machine's byte order.
    template <typename T>
    void put(std::size_t offset, T value) {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
    }
    // Stores at most `size` - 1 characters of `text`, so that the field keeps a terminator.
    void putText(std::size_t offset, const char* text, std::size_t size) {
        std::memcpy(bytes_.data() + offset, text, std::min(std::strlen(text), size - 1));
    }

  private:
    std::array<unsigned char, nifti1::kImageOffset> bytes_{};
    bool swapped_ = false;
};

}  // namespace host
