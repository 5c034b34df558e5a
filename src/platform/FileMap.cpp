#include "platform/FileMap.h"

#include "platform/Log.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

namespace Morva::Platform {
namespace {

// A map's slot in the table that the lease-break handler reads. The handler may run at any
// moment on any thread, so everything it reads is atomic and it only makes system calls.
enum State : int {
    kFree,
    kOpening, // being mapped: a break now makes the mapping give up
    kMapped,  // the file's pages, the lease held
    kCopying, // the handler is putting a copy in the map's place
    kCopied,  // memory of our own, the lease let go
    kLost,    // the file was about to change and no copy could be made
    kBroken,  // the lease broke while mapping: the caller reads instead
    kClosing, // being let go, or claimed for mapping
};

struct Slot {
    std::atomic<int> state{kFree};
    std::atomic<int> fd{-1};
    std::atomic<void*> address{nullptr};
    std::atomic<std::size_t> size{0};
};

std::array<Slot, FileMap::kMaxMaps> gSlots;
std::atomic<std::size_t> gCopied{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<void*>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free);

// File systems whose files only change through this machine's kernel, which then breaks the lease
// first; a network or user-space file system may change a file behind it.
bool localFileSystem(int fd) {
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0xEF53u:     // ext2, ext3, ext4
    case 0x58465342u: // xfs
    case 0x9123683Eu: // btrfs
    case 0x01021994u: // tmpfs
    case 0xF2F52010u: // f2fs
    case 0x2FC12FC1u: // zfs
    case 0xCA451A4Eu: // bcachefs
    case 0x3153464Au: // jfs
    case 0x52654973u: // reiserfs
    case 0x794C7630u: // overlayfs (over local layers)
        return true;
    default:
        return false;
    }
}

// Puts a copy of the slot's bytes in the place of its map, then lets the lease go, so that the
// waiting writer may change the file. Called by the handler alone, with the slot in kCopying.
void copyInPlace(Slot& slot) {
    void* const at = slot.address.load();
    const std::size_t size = slot.size.load();
    bool copied = false;
    void* copy = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy != MAP_FAILED) {
        std::memcpy(copy, at, size);
        mprotect(copy, size, PROT_READ);
        // Moving the copy onto the map's addresses replaces the map in one step.
        copied = mremap(copy, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, at) != MAP_FAILED;
        if (!copied) munmap(copy, size);
    }
    fcntl(slot.fd.load(), F_SETLEASE, F_UNLCK);
    if (copied) gCopied.fetch_add(1);
    slot.state.store(copied ? kCopied : kLost);
}

// Another process is about to open a leased file for writing or truncate it. The signal names
// its descriptor; should signals have been merged, every lease that is breaking is found too.
void onLeaseBreak(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    for (Slot& slot : gSlots) {
        int state = slot.state.load();
        if (state != kMapped && state != kOpening) continue;
        const int fd = slot.fd.load();
        if (fd != info->si_fd && fcntl(fd, F_GETLEASE) == F_RDLCK) continue;
        if (state == kOpening) {
            if (slot.state.compare_exchange_strong(state, kBroken)) fcntl(fd, F_SETLEASE, F_UNLCK);
            continue;
        }
        if (slot.state.compare_exchange_strong(state, kCopying)) copyInPlace(slot);
    }
    errno = savedErrno;
}

// The signal that lease breaks raise, its handler installed once; 0 when it cannot be had.
int leaseSignal() {
    static const int signal = [] {
        // A real-time signal queues one signal per break instead of merging them.
        const int sig = SIGRTMIN + 4;
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0) return 0;
        if ((old.sa_flags & SA_SIGINFO) || (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN)) {
            Log::error("file maps: signal " + std::to_string(sig) + " is taken; files are read instead");
            return 0;
        }
        struct sigaction action {};
        action.sa_sigaction = onLeaseBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(sig, &action, nullptr) != 0) {
            Log::error(std::string("file maps: cannot handle lease breaks: ") + std::strerror(errno));
            return 0;
        }
        return sig;
    }();
    return signal;
}

Slot* claimSlot(int fd) {
    for (Slot& slot : gSlots) {
        int free = kFree;
        if (slot.state.compare_exchange_strong(free, kClosing)) {
            slot.fd.store(fd);
            slot.address.store(nullptr);
            slot.size.store(0);
            slot.state.store(kOpening);
            return &slot;
        }
    }
    return nullptr;
}

// Lets the slot's map, lease and file go and frees the slot.
void release(Slot& slot) {
    int state = slot.state.load();
    for (;;) {
        if (state == kCopying) { // the handler finishes its copy first
            sched_yield();
            state = slot.state.load();
            continue;
        }
        if (slot.state.compare_exchange_weak(state, kClosing)) break;
    }
    if (void* at = slot.address.load()) munmap(at, slot.size.load());
    const int fd = slot.fd.load();
    if (state == kMapped || state == kOpening) fcntl(fd, F_SETLEASE, F_UNLCK);
    close(fd);
    if (state == kLost)
        Log::error("file maps: a mapped file changed and its bytes could not be copied first");
    slot.fd.store(-1);
    slot.address.store(nullptr);
    slot.size.store(0);
    slot.state.store(kFree);
}

// What a map handle holds: the bytes' view, and the slot that it lets go of when the last
// holder drops it.
struct Held {
    Held(Slot& s, std::span<const std::uint8_t> b) : slot(s), bytes(b) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { release(slot); }

    Slot& slot;
    const std::span<const std::uint8_t> bytes;
};

} // namespace

FileMap::Bytes FileMap::map(const std::string& path, std::uint64_t maxBytes) {
    const int sig = leaseSignal();
    if (sig == 0) return nullptr;
    // Not following a link, and not waiting for a writer of a pipe that stands in a file's place.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat before;
    if (fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) || before.st_size <= 0 ||
        static_cast<std::uint64_t>(before.st_size) > maxBytes || !localFileSystem(fd)) {
        close(fd);
        return nullptr;
    }
    Slot* slot = claimSlot(fd);
    if (!slot) {
        close(fd);
        return nullptr;
    }
    // The lease fails when the file is another user's or is open for writing anywhere.
    if (fcntl(fd, F_SETSIG, sig) != 0 || fcntl(fd, F_SETOWN, getpid()) != 0 ||
        fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        release(*slot);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(before.st_size);
    void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED) {
        Log::error("file maps: cannot map \"" + path + "\": " + std::strerror(errno));
        release(*slot);
        return nullptr;
    }
    slot->size.store(size);
    slot->address.store(at);
    // Changed between the look and the lease: what was mapped may not be the whole file.
    struct stat after;
    int opening = kOpening;
    if (fstat(fd, &after) != 0 || after.st_size != before.st_size || after.st_ino != before.st_ino ||
        !slot->state.compare_exchange_strong(opening, kMapped)) {
        release(*slot);
        return nullptr;
    }
    try {
        auto held =
            std::make_shared<const Held>(*slot, std::span(static_cast<const std::uint8_t*>(at), size));
        return Bytes(held, &held->bytes);
    } catch (const std::bad_alloc&) {
        release(*slot);
        return nullptr;
    }
}

std::size_t FileMap::heldCount() {
    std::size_t n = 0;
    for (const Slot& slot : gSlots) {
        const int state = slot.state.load();
        n += state == kMapped || state == kCopying || state == kCopied || state == kLost;
    }
    return n;
}

std::size_t FileMap::copiedCount() {
    return gCopied.load();
}

} // namespace Morva::Platform
