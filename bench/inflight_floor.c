/* The floor for renames on a mount where every operation is a round trip: THREADS threads take
 * folders from a shared queue, and each lists its folder, renames every "*.txt" entry of it to
 * "*.ini" with renameat2(RENAME_NOREPLACE) relative to the folder, and queues its subfolders
 * (not links, not hidden ones). So up to THREADS renames are in flight, each in a different
 * folder; with THREADS = 1 it is the plain one-thread loop. No output but the count.
 *
 * With -n, the floor of a dry run: nothing is renamed; for each entry, one fstatat of its new
 * name and one line "old path -> new name" printed (stdout fully buffered; lines of different
 * folders interleave).
 *
 * Usage: inflight_floor [-n] THREADS FOLDER
 * Build: gcc -O2 -pthread -o inflight_floor inflight_floor.c */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

struct folder {
    char* path;
    struct folder* next;
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static struct folder* queue;
static int busy;
static long renamed;
static int dry;

static void push(char* path) {
    struct folder* f = malloc(sizeof *f);
    f->path = path;
    f->next = queue;
    queue = f;
}

static void work_on(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* d = fdopendir(dup(fd));
    if (!d) {
        close(fd);
        return;
    }
    long done = 0;
    char to[512];
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        if (e->d_type == DT_DIR) {
            if (e->d_name[0] == '.') continue;
            const size_t n = strlen(path) + strlen(e->d_name) + 2;
            char* sub = malloc(n);
            snprintf(sub, n, "%s/%s", path, e->d_name);
            pthread_mutex_lock(&lock);
            push(sub);
            pthread_mutex_unlock(&lock);
            pthread_cond_broadcast(&changed);
            continue;
        }
        const size_t len = strlen(e->d_name);
        if (len < 4 || strcmp(e->d_name + len - 4, ".txt") != 0 || len + 1 > sizeof to) continue;
        memcpy(to, e->d_name, len - 4);
        memcpy(to + len - 4, ".ini", 5);
        if (dry) {
            struct stat st;
            if (fstatat(fd, to, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
                flockfile(stdout);
                printf("%s/%s -> %s\n", path, e->d_name, to);
                funlockfile(stdout);
                ++done;
            }
        } else if (syscall(SYS_renameat2, fd, e->d_name, fd, to, 1u /* NOREPLACE */) == 0) {
            ++done;
        }
    }
    closedir(d);
    close(fd);
    pthread_mutex_lock(&lock);
    renamed += done;
    pthread_mutex_unlock(&lock);
}

static void* worker(void* unused) {
    (void)unused;
    for (;;) {
        pthread_mutex_lock(&lock);
        while (queue == NULL && busy > 0) pthread_cond_wait(&changed, &lock);
        if (queue == NULL) {
            pthread_mutex_unlock(&lock);
            pthread_cond_broadcast(&changed);
            return NULL;
        }
        struct folder* f = queue;
        queue = f->next;
        ++busy;
        pthread_mutex_unlock(&lock);
        work_on(f->path);
        free(f->path);
        free(f);
        pthread_mutex_lock(&lock);
        --busy;
        pthread_mutex_unlock(&lock);
        pthread_cond_broadcast(&changed);
    }
}

int main(int argc, char** argv) {
    int a = 1;
    if (a < argc && strcmp(argv[a], "-n") == 0) {
        dry = 1;
        ++a;
    }
    if (argc - a != 2) {
        fprintf(stderr, "usage: %s [-n] THREADS FOLDER\n", argv[0]);
        return 2;
    }
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    const int threads = atoi(argv[a]);
    if (threads < 1 || threads > 256) return 2;
    push(strdup(argv[a + 1]));
    pthread_t* ids = calloc((size_t)threads, sizeof *ids);
    for (int i = 0; i < threads; ++i) pthread_create(&ids[i], NULL, worker, NULL);
    for (int i = 0; i < threads; ++i) pthread_join(ids[i], NULL);
    free(ids);
    fflush(stdout);
    fprintf(stderr, "%ld\n", renamed);
    return 0;
}
