/* A FUSE passthrough that waits in every metadata operation: a stand-in for a network share, on
 * which every look-up, listing and rename is a round trip. Data reads and writes do not wait.
 *
 * Usage: latencyfs BACKING MOUNTPOINT MICROSECONDS [--refuse-flags] [FUSE options]
 *   BACKING       the folder whose tree the mount shows
 *   MICROSECONDS  how long each metadata operation waits (1000: a LAN, 5000: a VPN)
 *   --refuse-flags  answer EINVAL to every rename with flags (RENAME_NOREPLACE), as sshfs does
 * Multithreaded (operations wait side by side, as requests to a server do); pass
 * -o max_threads=N for more than libfuse's default of 10 threads. Runs in the background unless
 * -f is given; unmount with fusermount3 -u MOUNTPOINT (or umount as root).
 *
 * Build: gcc -O2 -o latencyfs latencyfs.c $(pkg-config --cflags --libs fuse3)   (libfuse3-dev) */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int backing = -1;
static long delay_us;
static int refuse_flags;

static void wait_round_trip(void) {
    if (delay_us <= 0) return;
    struct timespec t = {delay_us / 1000000, (delay_us % 1000000) * 1000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

/* The path below the backing folder: "." for the root. */
static const char* rel(const char* path) {
    while (*path == '/') ++path;
    return *path ? path : ".";
}

static int answer(int r) {
    return r < 0 ? -errno : r;
}

static void* fs_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    (void)conn;
    cfg->use_ino = 1;
    return NULL;
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    wait_round_trip();
    if (fi != NULL) return answer(fstat((int)fi->fh, st));
    return answer(fstatat(backing, rel(path), st, AT_SYMLINK_NOFOLLOW));
}

static int fs_access(const char* path, int mask) {
    wait_round_trip();
    return answer(faccessat(backing, rel(path), mask, AT_SYMLINK_NOFOLLOW));
}

static int fs_readlink(const char* path, char* buf, size_t size) {
    wait_round_trip();
    const ssize_t n = readlinkat(backing, rel(path), buf, size - 1);
    if (n < 0) return -errno;
    buf[n] = '\0';
    return 0;
}

static int fs_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset, (void)fi, (void)flags;
    wait_round_trip();
    const int fd = openat(backing, rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    DIR* dir = fdopendir(fd);
    if (dir == NULL) {
        const int err = errno;
        close(fd);
        return -err;
    }
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        st.st_mode = (mode_t)e->d_type << 12;
        if (fill(buf, e->d_name, &st, 0, 0)) break;
    }
    closedir(dir);
    return 0;
}

static int fs_mkdir(const char* path, mode_t mode) {
    wait_round_trip();
    return answer(mkdirat(backing, rel(path), mode));
}

static int fs_unlink(const char* path) {
    wait_round_trip();
    return answer(unlinkat(backing, rel(path), 0));
}

static int fs_rmdir(const char* path) {
    wait_round_trip();
    return answer(unlinkat(backing, rel(path), AT_REMOVEDIR));
}

static int fs_symlink(const char* target, const char* path) {
    wait_round_trip();
    return answer(symlinkat(target, backing, rel(path)));
}

static int fs_rename(const char* from, const char* to, unsigned int flags) {
    wait_round_trip();
    if (flags != 0 && refuse_flags) return -EINVAL;
    return answer((int)syscall(SYS_renameat2, backing, rel(from), backing, rel(to), flags));
}

static int fs_link(const char* from, const char* to) {
    wait_round_trip();
    return answer(linkat(backing, rel(from), backing, rel(to), 0));
}

static int fs_chmod(const char* path, mode_t mode, struct fuse_file_info* fi) {
    wait_round_trip();
    if (fi != NULL) return answer(fchmod((int)fi->fh, mode));
    return answer(fchmodat(backing, rel(path), mode, 0));
}

static int fs_truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    wait_round_trip();
    if (fi != NULL) return answer(ftruncate((int)fi->fh, size));
    const int fd = openat(backing, rel(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int r = answer(ftruncate(fd, size));
    close(fd);
    return r;
}

static int fs_utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi) {
    wait_round_trip();
    if (fi != NULL) return answer(futimens((int)fi->fh, tv));
    return answer(utimensat(backing, rel(path), tv, AT_SYMLINK_NOFOLLOW));
}

static int fs_create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    wait_round_trip();
    const int fd = openat(backing, rel(path), fi->flags | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_open(const char* path, struct fuse_file_info* fi) {
    wait_round_trip();
    const int fd = openat(backing, rel(path), fi->flags | O_CLOEXEC);
    if (fd < 0) return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_read(const char* path, char* buf, size_t size, off_t offset,
                   struct fuse_file_info* fi) {
    (void)path;
    return answer((int)pread((int)fi->fh, buf, size, offset));
}

static int fs_write(const char* path, const char* buf, size_t size, off_t offset,
                    struct fuse_file_info* fi) {
    (void)path;
    return answer((int)pwrite((int)fi->fh, buf, size, offset));
}

static int fs_release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int fs_statfs(const char* path, struct statvfs* st) {
    (void)path;
    wait_round_trip();
    return answer(fstatvfs(backing, st));
}

static const struct fuse_operations operations = {
    .init = fs_init,
    .getattr = fs_getattr,
    .access = fs_access,
    .readlink = fs_readlink,
    .readdir = fs_readdir,
    .mkdir = fs_mkdir,
    .unlink = fs_unlink,
    .rmdir = fs_rmdir,
    .symlink = fs_symlink,
    .rename = fs_rename,
    .link = fs_link,
    .chmod = fs_chmod,
    .truncate = fs_truncate,
    .utimens = fs_utimens,
    .create = fs_create,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .release = fs_release,
    .statfs = fs_statfs,
};

int main(int argc, char* argv[]) {
    if (argc < 4) {
        fprintf(stderr,
                "usage: %s BACKING MOUNTPOINT MICROSECONDS [--refuse-flags] [FUSE options]\n",
                argv[0]);
        return 2;
    }
    backing = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) {
        perror(argv[1]);
        return 1;
    }
    char* end = NULL;
    delay_us = strtol(argv[3], &end, 10);
    if (*argv[3] == '\0' || *end != '\0' || delay_us < 0) {
        fprintf(stderr, "%s: not a number of microseconds: %s\n", argv[0], argv[3]);
        return 2;
    }
    /* fuse_main sees: program, mount point, then the FUSE options. */
    char** args = calloc((size_t)argc + 1, sizeof *args);
    int n = 0;
    args[n++] = argv[0];
    args[n++] = argv[2];
    for (int i = 4; i < argc; ++i) {
        if (strcmp(argv[i], "--refuse-flags") == 0)
            refuse_flags = 1;
        else
            args[n++] = argv[i];
    }
    args[n] = NULL;
    const int r = fuse_main(n, args, &operations, NULL);
    free(args);
    return r;
}
