/* The floor for the rename benchmark: the least a program can do to rename every "*.txt" entry
 * to "*.ini" in a tree. readdir + renameat2(RENAME_NOREPLACE), one listing open at a time, no
 * output. Usage: floor FOLDER */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static long renamed;

static void walk(const char* path) {
    DIR* d = opendir(path);
    if (!d) return;
    char** subs = NULL;
    size_t nsubs = 0, cap = 0;
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        const char* n = e->d_name;
        if (n[0] == '.') continue;
        if (e->d_type == DT_DIR) {
            if (nsubs == cap) subs = realloc(subs, (cap = cap ? cap * 2 : 16) * sizeof *subs);
            size_t len = strlen(path) + strlen(n) + 2;
            subs[nsubs] = malloc(len);
            snprintf(subs[nsubs++], len, "%s/%s", path, n);
            continue;
        }
        size_t len = strlen(n);
        if (len < 4 || strcmp(n + len - 4, ".txt") != 0) continue;
        char to[512];
        snprintf(to, sizeof to, "%.*s.ini", (int)(len - 4), n);
        if (syscall(SYS_renameat2, dirfd(d), n, dirfd(d), to, 1u) == 0) renamed++;
    }
    closedir(d);
    for (size_t i = 0; i < nsubs; i++) {
        walk(subs[i]);
        free(subs[i]);
    }
    free(subs);
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    walk(argv[1]);
    printf("%ld\n", renamed);
    return 0;
}
