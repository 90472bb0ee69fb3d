/*
 * Puts the squares of 0 to argc - 1, at most 128 of them, on a linked list and prints them last to
 * first.
 */
#include <stdio.h>
#include <stdlib.h>
#define MAX_ITEMS 128
#define SQUARE(x) ((x) * (x))

/* A singly linked list
 * with a sentinel head. */
typedef struct node {
    int value;
    struct node *next;
} node_t;

static node_t *push(node_t *head, int value) {
    node_t *n = malloc(sizeof *n);
    if (n == NULL) {
        fprintf(stderr, "out of memory: %d\n", value);
        exit(EXIT_FAILURE);
    }
    n->value = value;
    n->next = head;
    return n;
}

int main(int argc, char **argv) {
    node_t *list = NULL;
    unsigned long long big = 0xFFu + 10ULL;
    double ratio = 1.5e-3f;
    char c = '\n';
    for (int i = 0; i < argc && i < MAX_ITEMS; ++i)
        list = push(list, SQUARE(i));
    // print them
    while (list) { printf("%d\n", list->value); list = list->next; }
    // c holds a newline, so ratio is taken, and 0.0015 cut to int gives 0.
    return c == 'x' ? (int)big : (int)ratio;
}
