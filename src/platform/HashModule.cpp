// The module that hashes a file's content (tavrix-hash.so): SHA-256 and MD5 from nettle, XXH64
// from libxxhash; opened by Metadata.cpp the first time a run asks for a {hash:...}.
#include <fcntl.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MetadataModuleAbi.h"

namespace tavrix {

namespace {

// One of the hashes, fed block by block.
class THash {
  public:
    explicit THash(const std::string& Algorithm) : algorithm_(Algorithm) {
        if (algorithm_ == "sha256")
            sha256_init(&sha256_);
        else if (algorithm_ == "md5")
            md5_init(&md5_);
        else if (algorithm_ == "xxh64") {
            xxh64_ = XXH64_createState();
            if (xxh64_ != nullptr) XXH64_reset(xxh64_, 0);
        }
    }
    ~THash() {
        if (xxh64_ != nullptr) XXH64_freeState(xxh64_);
    }
    THash(const THash&) = delete;
    THash& operator=(const THash&) = delete;

    bool Known() const {
        return algorithm_ == "sha256" || algorithm_ == "md5" ||
               (algorithm_ == "xxh64" && xxh64_ != nullptr);
    }
    void Add(const uint8_t* Bytes, size_t Size) {
        if (algorithm_ == "sha256")
            sha256_update(&sha256_, Size, Bytes);
        else if (algorithm_ == "md5")
            md5_update(&md5_, Size, Bytes);
        else
            XXH64_update(xxh64_, Bytes, Size);
    }
    // The digest in lower-case hex, as sha256sum, md5sum and xxhsum print it.
    std::string Hex() {
        uint8_t digest[SHA256_DIGEST_SIZE];
        size_t size = 0;
        if (algorithm_ == "sha256") {
            size = SHA256_DIGEST_SIZE;
            sha256_digest(&sha256_, size, digest);
        } else if (algorithm_ == "md5") {
            size = MD5_DIGEST_SIZE;
            md5_digest(&md5_, size, digest);
        } else {
            XXH64_canonical_t canonical;
            XXH64_canonicalFromHash(&canonical, XXH64_digest(xxh64_));
            size = sizeof canonical.digest;
            std::memcpy(digest, canonical.digest, size);
        }
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (size_t i = 0; i < size; ++i) {
            hex += kHex[digest[i] >> 4];
            hex += kHex[digest[i] & 15];
        }
        return hex;
    }

  private:
    std::string algorithm_;
    sha256_ctx sha256_{};
    md5_ctx md5_{};
    XXH64_state_t* xxh64_ = nullptr;
};

}  // namespace

}  // namespace tavrix

// The module's one entry ("hash:sha256", "hash:md5", "hash:xxh64"; MetadataModuleAbi.h): the
// content is read once, from its start, in blocks; Stopped is asked between two blocks.
extern "C" __attribute__((visibility("default"))) int tavrix_read_value(
    int Fd, const char* Key, TavrixPutValue Put, void* Sink, TavrixStopped Stopped, void* StopArg) {
    const std::string key(Key);
    if (!key.starts_with("hash:")) return EINVAL;
    tavrix::THash hash(key.substr(5));
    if (!hash.Known()) return EINVAL;
    posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<uint8_t> block(1 << 20);
    off_t at = 0;
    for (;;) {
        if (Stopped != nullptr && Stopped(StopArg) != 0) return ECANCELED;
        const ssize_t n = pread(Fd, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno == EISDIR ? ENODATA : EIO;
        if (n == 0) break;
        hash.Add(block.data(), static_cast<size_t>(n));
        at += n;
    }
    const std::string hex = hash.Hex();
    Put(Sink, hex.data(), hex.size());
    return 0;
}
