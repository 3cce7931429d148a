// SPDX-License-Identifier: MIT
// The benchmark's interleaved runner. Every round runs each command once, in an order shuffled
// anew for the round, so that whatever else the machine does at a moment falls on every command
// alike; a command's ratio to the first command is the median of its per-round ratios, so that a
// noisy machine compares runs made side by side. For each command it prints one line:
//   NAME MEDIAN_MICROSECONDS RATIO_TO_FIRST MEDIAN_MINOR_FAULTS PEAK_RSS_KIB
// The page faults and the peak resident memory come from the kernel's count for the child
// (wait4). Each COMMAND is split at spaces; its output goes to /dev/null.
//   bench_rounds ROUNDS WARMUP NAME=COMMAND...
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { MaxCommands = 16, MaxArguments = 16, MaxRounds = 10000 };

static char* Names[MaxCommands];
static char* Arguments[MaxCommands][MaxArguments + 1];
static double Wall[MaxCommands][MaxRounds];
static double Ratio[MaxCommands][MaxRounds];
static double Faults[MaxCommands][MaxRounds];
static long PeakKib[MaxCommands];

static int Compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double Median(double* values, int count) {
    qsort(values, (size_t)count, sizeof *values, Compare);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

// Runs one command to its end: its wall time in microseconds, its rusage.
static double Run(int command, struct rusage* usage) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child;
    if (posix_spawn(&child, Arguments[command][0], &actions, NULL, Arguments[command], environ) !=
        0) {
        fprintf(stderr, "bench_rounds: cannot run %s\n", Arguments[command][0]);
        exit(2);
    }
    int status;
    if (wait4(child, &status, 0, usage) != child) {
        perror("bench_rounds: wait4");
        exit(2);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        fprintf(stderr, "bench_rounds: %s ended with status %d\n", Names[command], status);
        exit(2);
    }
    return (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
}

int main(int argc, char** argv) {
    if (argc < 4 || argc - 3 > MaxCommands) {
        fprintf(stderr, "usage: bench_rounds ROUNDS WARMUP NAME=COMMAND...\n");
        return 2;
    }
    const int rounds = atoi(argv[1]);
    const int warmup = atoi(argv[2]);
    const int commands = argc - 3;
    if (rounds < 1 || rounds > MaxRounds || warmup < 0) {
        fprintf(stderr, "bench_rounds: 1 to %d rounds\n", MaxRounds);
        return 2;
    }
    for (int c = 0; c < commands; ++c) {
        char* equals = strchr(argv[c + 3], '=');
        if (equals == NULL) {
            fprintf(stderr, "bench_rounds: NAME=COMMAND, not %s\n", argv[c + 3]);
            return 2;
        }
        *equals = 0;
        Names[c] = argv[c + 3];
        int n = 0;
        for (char* word = strtok(equals + 1, " "); word != NULL; word = strtok(NULL, " ")) {
            if (n == MaxArguments) {
                fprintf(stderr, "bench_rounds: too many arguments for %s\n", Names[c]);
                return 2;
            }
            Arguments[c][n++] = word;
        }
        Arguments[c][n] = NULL;
    }
    srand((unsigned)getpid());
    int order[MaxCommands];
    for (int round = -warmup; round < rounds; ++round) {
        for (int c = 0; c < commands; ++c) {
            order[c] = c;
        }
        for (int c = commands - 1; c > 0; --c) {
            const int other = rand() % (c + 1);
            const int swap = order[c];
            order[c] = order[other];
            order[other] = swap;
        }
        double wall[MaxCommands];
        for (int i = 0; i < commands; ++i) {
            struct rusage usage;
            const int c = order[i];
            wall[c] = Run(c, &usage);
            if (round >= 0) {
                Faults[c][round] = (double)usage.ru_minflt + (double)usage.ru_majflt;
                if (usage.ru_maxrss > PeakKib[c]) {
                    PeakKib[c] = usage.ru_maxrss;
                }
            }
        }
        if (round >= 0) {
            for (int c = 0; c < commands; ++c) {
                Wall[c][round] = wall[c];
                Ratio[c][round] = wall[c] / wall[0];
            }
        }
    }
    for (int c = 0; c < commands; ++c) {
        printf("%s %.1f %.3f %.0f %ld\n", Names[c], Median(Wall[c], rounds),
               Median(Ratio[c], rounds), Median(Faults[c], rounds), PeakKib[c]);
    }
    return 0;
}
