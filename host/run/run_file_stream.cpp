/*
 * Opens a run file and reads its bytes either as they are or through igzip's inflater, chosen once
 * from the first two bytes. For gzip data, read() calls inflate, which produces output in steps of
 * at most 2^32-1 bytes. It refills the 1 MiB input buffer whenever that runs dry, and after each
 * finished member it restarts the inflater on the following bytes if they begin another member.
 * ended_ stops further inflating once the last member is done or the file runs out.
 */
#include "host/run/run_file_stream.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace host {
namespace {

// Compressed bytes read from the file at a time.
constexpr std::size_t kInputBytes = std::size_t{1} << 20;

bool startsGzipMember(const unsigned char* bytes, std::size_t count) {
    return count >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

}  // namespace

std::unique_ptr<RunFileStream> RunFileStream::open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::unique_ptr<RunFileStream> stream(new RunFileStream(file));
    unsigned char magic[2] = {};
    const std::size_t got = std::fread(magic, 1, 2, file);
    if (startsGzipMember(magic, got)) {
        stream->inflater_ = std::make_unique<inflate_state>();
        isal_inflate_init(stream->inflater_.get());
        stream->inflater_->crc_flag = ISAL_GZIP;
        stream->input_.resize(kInputBytes);
        // The two magic bytes already taken from the file go at the front of the input buffer, so
        // the inflater sees the member from its first byte.
        stream->input_[0] = magic[0];
        stream->input_[1] = magic[1];
        stream->inflater_->next_in = stream->input_.data();
        stream->inflater_->avail_in = 2;
    } else if (std::ferror(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        const int error = errno;
        stream.reset();
        errno = error;
    }
    return stream;
}

RunFileStream::RunFileStream(std::FILE* file) : file_(file) {}

RunFileStream::~RunFileStream() {
    std::fclose(file_);
}

std::size_t RunFileStream::read(unsigned char* target, std::size_t bytes) {
    if (inflater_) return inflate(target, bytes);
    const std::size_t got = std::fread(target, 1, bytes, file_);
    if (got < bytes && std::ferror(file_) != 0) {
        throw StreamDataError(std::string("cannot read: ") + std::strerror(errno));
    }
    return got;
}

std::size_t RunFileStream::inflate(unsigned char* target, std::size_t bytes) {
    std::size_t done = 0;
    inflate_state& state = *inflater_;
    while (done < bytes && !ended_) {
        // igzip counts output in 32 bits.
        const std::size_t step =
            std::min<std::size_t>(bytes - done, std::numeric_limits<std::uint32_t>::max());
        state.next_out = target + done;
        state.avail_out = static_cast<std::uint32_t>(step);
        const std::uint32_t availableBefore = state.avail_in;
        if (isal_inflate(&state) < 0) throw StreamDataError("its compressed data cannot be read");
        const std::size_t produced = step - state.avail_out;
        // No output, input left but none of it used, and the member not finished: another call
        // would do the same, so the loop would never end.
        if (produced == 0 && state.avail_in != 0 && state.avail_in == availableBefore &&
            state.block_state != ISAL_BLOCK_FINISH) {
            throw StreamDataError("its compressed data cannot be read");  // no way forward
        }
        done += produced;
        if (state.block_state == ISAL_BLOCK_FINISH) {
            ended_ = !nextMember();
        } else if (state.avail_in == 0 && state.avail_out != 0 && !refill()) {
            ended_ = true;  // the data end inside a member: the caller sees the short count
        }
    }
    return done;
}

// Fills the input buffer after its unread bytes; false at the end of the file.
bool RunFileStream::refill() {
    inflate_state& state = *inflater_;
    const std::size_t left = state.avail_in;
    // Unread bytes move to the front so the inflater sees them directly followed by the new ones.
    std::memmove(input_.data(), state.next_in, left);
    const std::size_t got = std::fread(input_.data() + left, 1, input_.size() - left, file_);
    if (got == 0 && std::ferror(file_) != 0) {
        throw StreamDataError(std::string("cannot read: ") + std::strerror(errno));
    }
    state.next_in = input_.data();
    state.avail_in = static_cast<std::uint32_t>(left + got);
    return got > 0;
}

// After a complete member: starts the next one when the following bytes are a gzip member.
bool RunFileStream::nextMember() {
    inflate_state& state = *inflater_;
    // Whether refill found more bytes does not matter here: fewer than two bytes fail the magic
    // test below and end the stream.
    if (state.avail_in < 2) refill();
    if (!startsGzipMember(state.next_in, state.avail_in)) return false;
    unsigned char* in = state.next_in;
    const std::uint32_t available = state.avail_in;
    // The input position is saved and put back around the reset, and gzip checking is set again
    // for the new member.
    isal_inflate_reset(&state);
    state.crc_flag = ISAL_GZIP;
    state.next_in = in;
    state.avail_in = available;
    return true;
}

}  // namespace host
