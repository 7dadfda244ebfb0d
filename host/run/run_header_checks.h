#pragma once
// The checks of a run's file and of its NIfTI-1 header that do not depend on how the rest of the
// header is decoded: the kind of file, that it is a NIfTI-1 single file, the run's shape within
// the host's 32-bit counts, a data type the host can convert, where the image starts, and whether
// the file can hold the image the header claims, tested before the memory for it is taken. Every
// reader of runs makes them, in the same order, so a file is refused with the same words on every
// system. Each throws RunReadError, its text starting with the file's path.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/run/nifti_data_type.h"
#include "host/run/nifti_header.h"

namespace host {

// A run must be a regular file (or a link to one): a folder is refused as such, and a named pipe,
// a device or a socket too, since reading one may wait forever or never end.
void checkRunFileKind(const std::string& path);

// What a reader takes from a header that passed checkRunHeader.
struct CheckedRunHeader {
    bool swapped = false;  // stored in the other byte order
    std::int16_t dim[8] = {};
    const NiftiDataType* type = nullptr;  // one the host converts to floats
    std::int64_t imageOffset = 0;         // the byte at which the image starts
};

// Checks the first `got` bytes of the file, read into `header`, and sets the header's byte
// order. In this order: 348 bytes at least; not NIfTI-2; a NIfTI-1 header size in either byte
// order; the magic "n+1" of a single file; a rank from 0 to 7 (anything else is not NIfTI-1);
// 4 dimensions (any beyond of size 1), at least one voxel along each axis and one volume, and at
// most 2147483647 voxels in a volume and values in the run; a data type NIfTI-1 defines for
// voxels; an image offset (vox_offset) that is a whole number from 352 (just past the header and
// its extension flag) to 2147483647 (anything else would read header or extension bytes as
// voxels, or nothing at all); and a data type the host can convert to floats.
CheckedRunHeader checkRunHeader(const std::string& path, NiftiHeaderBytes& header, std::size_t got);

// A plain file must hold every one of the `imageBytes` after `offset`; a gzip file at most what
// deflate's largest expansion (1032 to 1) makes of its length. A path that is not a regular file
// passes: reading it finds out.
void checkFileCanHold(const std::string& path, std::uintmax_t imageBytes, std::uintmax_t offset);

}  // namespace host
