/* libgridlex: reading and writing GRIDLEX word files, the front-coded word files of crossword
 * software, from C and C++.
 *
 * A GRIDLEX file holds words of one length, in code page 437, upper case, each record sharing
 * the first bytes of the word before it. The library reads and writes them with the passes of
 * the lexpak program: the same bytes, the same rules.
 *
 * Handles: any number at once; one handle is used from one thread at a time, different handles
 * from any threads. The library keeps no global state: no signal handler, no screen, no
 * process-wide setting.
 *
 * Words: by default the code page 437 bytes the file holds; with the utf8 option, UTF-8 text.
 *
 * A writer to a file writes a temporary file beside it and renames it over the file at
 * gridlex_commit, so that the file is either the old one or the whole new one; gridlex_abort,
 * or a failed call, removes the temporary file. A program that dies before its commit may
 * leave that temporary file behind (its name begins ".lexpak-"), as a killed lexpak may.
 *
 * Every call that can fail returns a gridlex_error; GRIDLEX_OK is 0. */
#ifndef GRIDLEX_H
#define GRIDLEX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(GRIDLEX_BUILDING)
#define GRIDLEX_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(GRIDLEX_STATIC)
#define GRIDLEX_API __declspec(dllimport)
#elif defined(__GNUC__)
#define GRIDLEX_API __attribute__((visibility("default")))
#else
#define GRIDLEX_API
#endif

typedef enum gridlex_error {
  GRIDLEX_OK = 0,
  GRIDLEX_ERROR_ARGUMENT = 1,  /* a null pointer, or an option out of its range */
  GRIDLEX_ERROR_NO_LENGTH = 2, /* no word length given, and no digits at the end of the name */
  GRIDLEX_ERROR_OPEN = 3,      /* the file could not be opened or created (see the cause) */
  GRIDLEX_ERROR_READ = 4,      /* a read failed */
  GRIDLEX_ERROR_WRITE = 5,     /* a write, or the rename at the commit, failed */
  GRIDLEX_ERROR_MEMORY = 6,    /* memory ran out */
  GRIDLEX_ERROR_LENGTH = 7,    /* a word of another length than the file's */
  GRIDLEX_ERROR_CHARACTER = 8, /* a word holds a character code page 437 lacks, or one of 32 or less */
  GRIDLEX_ERROR_QUERY = 9,     /* a match pattern or anagram letters that are not one */
  GRIDLEX_ERROR_STATE = 10     /* a call out of turn, such as a word after the commit */
} gridlex_error;

/* The error's text, in English; never NULL. */
GRIDLEX_API const char* gridlex_error_text(gridlex_error error);

/* ---- Reading ------------------------------------------------------------------------------ */

typedef struct gridlex_reader gridlex_reader;

typedef struct gridlex_read_options {
  int length;          /* the word length, 1 to 32767; 0: the digits at the end of the name */
  const char* filter;  /* NULL, or the one letter each word must begin with (UTF-8) */
  const char* match;   /* NULL, or a shell pattern each word must match (lexpak --match) */
  const char* anagram; /* NULL, or the letters each word must be an anagram of, ? a blank tile */
  int utf8;            /* nonzero: words as UTF-8, else as the file's code page 437 bytes */
} gridlex_read_options;

/* Opens a GRIDLEX file (a UTF-8 path) for reading; options may be NULL (every word, the length
 * from the name, code page 437). When the open fails (GRIDLEX_ERROR_OPEN, GRIDLEX_ERROR_READ)
 * *reader is still set, so that gridlex_reader_cause can say why; close it then too. */
GRIDLEX_API gridlex_error gridlex_open_file(const char* path, const gridlex_read_options* options,
                                            gridlex_reader** reader);

/* Opens size bytes in memory as a GRIDLEX file; the bytes must stay while the reader lives.
 * options must give the length. */
GRIDLEX_API gridlex_error gridlex_open_memory(const void* bytes, size_t size, const gridlex_read_options* options,
                                              gridlex_reader** reader);

/* The next word that passes the filter and the queries: *word points at its bytes, NUL-ended,
 * *size their count; valid until the next call on the reader. At the end *word is NULL. */
GRIDLEX_API gridlex_error gridlex_next(gridlex_reader* reader, const char** word, size_t* size);

/* The next words, as many as fit in room bytes, each ended by a line feed: *used bytes and
 * *words words; both 0 at the end. room must hold one word and its line feed. */
GRIDLEX_API gridlex_error gridlex_next_batch(gridlex_reader* reader, char* buffer, size_t room, size_t* used,
                                             size_t* words);

/* The word length the reader reads. */
GRIDLEX_API int gridlex_reader_length(const gridlex_reader* reader);

/* What the host said of the reader's last failure ("no such file or directory"), or "". */
GRIDLEX_API const char* gridlex_reader_cause(const gridlex_reader* reader);

GRIDLEX_API void gridlex_close(gridlex_reader* reader);

/* ---- Writing ------------------------------------------------------------------------------ */

typedef struct gridlex_writer gridlex_writer;

typedef struct gridlex_write_options {
  int length; /* the word length, 1 to 32767; 0: the digits at the end of the name */
  int sort;   /* nonzero: written in ascending order, each word once; else in the order given */
  int utf8;   /* nonzero: words are given as UTF-8, else as code page 437 bytes */
} gridlex_write_options;

/* Creates a writer of the GRIDLEX file path (UTF-8): a temporary file until the commit. When
 * the create fails (GRIDLEX_ERROR_OPEN) *writer is still set, for gridlex_writer_cause; abort
 * it then. */
GRIDLEX_API gridlex_error gridlex_create_file(const char* path, const gridlex_write_options* options,
                                              gridlex_writer** writer);

/* Creates a writer into memory; options must give the length. */
GRIDLEX_API gridlex_error gridlex_create_memory(const gridlex_write_options* options, gridlex_writer** writer);

/* Adds a word of size bytes (lower case is upper-cased as lexpak does). A word equal to the one
 * before (in sorted order, to any before) is counted as repeated and not written again. A word
 * of another length, or with a character code page 437 lacks, fails the call and nothing else. */
GRIDLEX_API gridlex_error gridlex_add(gridlex_writer* writer, const char* word, size_t size);

/* Adds the words of size bytes, separated by line feeds (a CR before a line feed is dropped); on
 * a failure, *added (when not NULL) says how many words were added before it. */
GRIDLEX_API gridlex_error gridlex_add_batch(gridlex_writer* writer, const char* words, size_t size, size_t* added);

/* Ends the file: its last records and its end byte written, a file renamed into place. After a
 * failure the old file stays as it was. */
GRIDLEX_API gridlex_error gridlex_commit(gridlex_writer* writer);

/* A memory writer's bytes once committed, valid while the writer lives. */
GRIDLEX_API gridlex_error gridlex_memory(const gridlex_writer* writer, const void** bytes, size_t* size);

/* The words written and those repeated, so far; a sorting writer counts them at the commit. */
GRIDLEX_API size_t gridlex_written(const gridlex_writer* writer);
GRIDLEX_API size_t gridlex_repeated(const gridlex_writer* writer);

/* What the host said of the writer's last failure, or "". */
GRIDLEX_API const char* gridlex_writer_cause(const gridlex_writer* writer);

/* Frees the writer; one not committed leaves the old file as it was and no temporary file. */
GRIDLEX_API void gridlex_abort(gridlex_writer* writer);

/* ---- Packing a list ----------------------------------------------------------------------- */

/* The options of lexpak's packing (lexpak --help); zero for each that is not given. */
typedef struct gridlex_pack_options {
  int length;         /* --length=N, in place of the output name's digits */
  const int* lengths; /* --lengths: a set of files, STEM and each length's digits */
  size_t length_count;
  const char* const* add; /* --add: lists read after the first (UTF-8 paths) */
  size_t add_count;
  const char* const* exclude; /* --exclude: lists of words never kept */
  size_t exclude_count;
  const char* letters; /* NULL; "" for --letters; or a language: "de", "es", "sv", "fi" */
  int phrases;         /* --phrases */
  int sort;            /* --sort */
  int has_min_score;   /* --min-score=min_score */
  long min_score;
  int has_default_score; /* --default-score=default_score */
  long default_score;
} gridlex_pack_options;

/* One class of the report: its label as lexpak --report prints it ("lines read", "kept",
 * "repeated", ...) and how many lines it holds. */
typedef struct gridlex_report_class {
  const char* label;
  long long lines;
} gridlex_report_class;

typedef struct gridlex_report_output {
  const char* name; /* as given: the output, or the set's member */
  long long words;
  long long bytes;
} gridlex_report_output;

/* What a packing run did: the classes in the order lexpak prints them, each output, and the
 * warnings lexpak would print (each text without its "lexpak: warning: "). */
typedef struct gridlex_report {
  const gridlex_report_class* classes;
  size_t class_count;
  const gridlex_report_output* outputs;
  size_t output_count;
  const char* const* warnings;
  size_t warning_count;
  const char* failure; /* after a failure: lexpak's line for it, without "lexpak: "; else "" */
} gridlex_report;

/* Packs the list (a UTF-8 path, or "-" for standard input) into output (a GRIDLEX file, or a
 * set's stem with lengths), as lexpak does, all or nothing. *report (when not NULL) is then
 * set, after a failure too, and freed with gridlex_free_report. A failure's code is
 * GRIDLEX_ERROR_ARGUMENT for what lexpak refuses, else the code of the step that failed. */
GRIDLEX_API gridlex_error gridlex_pack(const char* list, const char* output, const gridlex_pack_options* options,
                                       gridlex_report** report);

GRIDLEX_API void gridlex_free_report(gridlex_report* report);

#ifdef __cplusplus
}
#endif

#endif /* GRIDLEX_H */
