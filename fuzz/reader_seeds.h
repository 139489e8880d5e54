// The seeds of the reader fuzzers, written by the program's own writers where it has one and
// made by hand (as the files the readers meet) where it has none; each fault a fuzzer or a user
// found in a reader is kept among them as the file that showed it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dt_data/dt_data.h"

// Writes into <corpus>/<fuzzer>/ every seed missing there, naming each; `work` is a folder for
// what the writers need, `dance` a dance file the program wrote.
void reader_seeds_write(const std::string& work, const std::string& corpus, const std::string& dance);

// Stops the program with what went wrong when a step fails or left an error.
void corpus_need(bool ok, const char* step);
// The record tree as the record writer writes it.
std::vector<uint8_t> corpus_record_bytes(DT_DATA_HNDL root);
