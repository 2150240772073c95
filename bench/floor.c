/* The floor for the rename benchmark: the least a program can do to rename every "*.txt" entry
 * to "*.ini" in a tree safely. Each folder is opened relative to its parent's descriptor without
 * following links, listed with readdir, and its entries renamed with renameat2(RENAME_NOREPLACE)
 * relative to it; one listing open at a time, no output but the count.
 *
 * With -n, the floor of a dry run: nothing is renamed; for each entry, one fstatat of its new
 * name (is it free?) and one line "old path -> new name" printed (stdout fully buffered).
 *
 * With -w N, after each rename, N rounds of a chain of dependent multiplications (about 4N
 * instructions that touch no memory): what that much user work a file costs against the
 * kernel's share of a run (bench/compare.py --calibrate).
 *
 * With -t THREADS, THREADS threads take folders from a shared queue, the walk's first first
 * (each opened by its path without following links; its entries renamed as above, one after
 * another), and queue the subfolders they find: the floor of a run with several folders in
 * flight. -t 1 is the same loop on one thread.
 *
 * Usage: floor [-n | -w N] [-t THREADS] FOLDER
 * Build: gcc -O2 -pthread -o floor floor.c */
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

static long renamed;
static int dry;
static long work;
static int shared; /* -t: lines of several threads */
static unsigned long long sink;

/* The entry n of the folder open as fd, whose path is path: 1 if it was renamed (or, dry,
 * would be). */
static long entry(int fd, const char* path, const char* n) {
    size_t len = strlen(n);
    if (len < 4 || strcmp(n + len - 4, ".txt") != 0) return 0;
    char to[512];
    snprintf(to, sizeof to, "%.*s.ini", (int)(len - 4), n);
    long done = 0;
    if (dry) {
        struct stat st;
        if (fstatat(fd, to, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            if (shared) flockfile(stdout);
            printf("%s/%s -> %s\n", path, n, to);
            if (shared) funlockfile(stdout);
            done = 1;
        }
    } else if (syscall(SYS_renameat2, fd, n, fd, to, 1u) == 0) {
        done = 1;
    }
    for (long k = 0; k < work; k++) {
        sink = sink * 6364136223846793005ull + (unsigned long long)k;
        __asm__ volatile("" : "+r"(sink));
    }
    return done;
}

/* Walks the folder open as fd, whose path is path (for the dry run's lines), and closes it. */
static void walk(int fd, const char* path) {
    DIR* d = fdopendir(dup(fd));
    if (!d) {
        close(fd);
        return;
    }
    char** subs = NULL;
    size_t nsubs = 0, cap = 0;
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        const char* n = e->d_name;
        if (n[0] == '.') continue;
        if (e->d_type == DT_DIR) {
            if (nsubs == cap) subs = realloc(subs, (cap = cap ? cap * 2 : 16) * sizeof *subs);
            subs[nsubs++] = strdup(n);
            continue;
        }
        renamed += entry(fd, path, n);
    }
    closedir(d);
    for (size_t i = 0; i < nsubs; i++) {
        int sub = openat(fd, subs[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            char* subpath = NULL;
            if (asprintf(&subpath, "%s/%s", path, subs[i]) < 0) exit(1);
            walk(sub, subpath);
            free(subpath);
        }
        free(subs[i]);
    }
    free(subs);
    close(fd);
}

/* -t: the folders to work on, the last queued first (depth first, as the walk goes), and how
 * many are in work; both under lock. */
struct folder {
    char* path;
    struct folder* next;
};
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static struct folder* queue;
static int busy;

static void push(char* path) {
    struct folder* f = malloc(sizeof *f);
    f->path = path;
    f->next = queue;
    queue = f;
}

/* Renames the entries of the folder at path and queues its subfolders. */
static void work_on(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* d = fdopendir(dup(fd));
    if (!d) {
        close(fd);
        return;
    }
    long done = 0;
    struct folder* found = NULL;
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        if (e->d_name[0] == '.') continue;
        if (e->d_type == DT_DIR) {
            struct folder* f = malloc(sizeof *f);
            if (asprintf(&f->path, "%s/%s", path, e->d_name) < 0) exit(1);
            f->next = found;
            found = f;
            continue;
        }
        done += entry(fd, path, e->d_name);
    }
    closedir(d);
    close(fd);
    pthread_mutex_lock(&lock);
    renamed += done;
    while (found) {
        struct folder* next = found->next;
        found->next = queue;
        queue = found;
        found = next;
    }
    pthread_mutex_unlock(&lock);
}

static void* worker(void* unused) {
    (void)unused;
    pthread_mutex_lock(&lock);
    for (;;) {
        while (queue == NULL && busy > 0) pthread_cond_wait(&changed, &lock);
        if (queue == NULL) break;
        struct folder* f = queue;
        queue = f->next;
        ++busy;
        pthread_mutex_unlock(&lock);
        work_on(f->path);
        free(f->path);
        free(f);
        pthread_mutex_lock(&lock);
        --busy;
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&lock);
    pthread_cond_broadcast(&changed);
    return NULL;
}

int main(int argc, char** argv) {
    int threads = 0;
    int a = 1;
    for (; a < argc - 1; ++a) {
        if (strcmp(argv[a], "-n") == 0) {
            dry = 1;
        } else if (strcmp(argv[a], "-w") == 0 && a + 1 < argc - 1) {
            work = strtol(argv[++a], NULL, 10);
        } else if (strcmp(argv[a], "-t") == 0 && a + 1 < argc - 1) {
            threads = atoi(argv[++a]);
            if (threads < 1 || threads > 256) return 2;
        } else {
            return 2;
        }
    }
    if (a != argc - 1) return 2;
    const char* folder = argv[a];
    if (threads > 0) {
        shared = 1;
        static char buffer[1 << 16];
        setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        push(strdup(folder));
        pthread_t* ids = calloc((size_t)threads, sizeof *ids);
        for (int i = 0; i < threads; ++i) pthread_create(&ids[i], NULL, worker, NULL);
        for (int i = 0; i < threads; ++i) pthread_join(ids[i], NULL);
        free(ids);
        printf("%ld\n", renamed);
        return 0;
    }
    int root = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return 1;
    walk(root, folder);
    printf("%ld\n", renamed);
    return 0;
}
