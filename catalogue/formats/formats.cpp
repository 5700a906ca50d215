/*
 * Pairs each output's name and committed path with the function that returns its whole text, in
 * one constant table that the rest of the program reads through a span.
 */
#include "catalogue/formats/formats.h"

namespace catalogue {
namespace {

const Format kFormats[] = {
    {"reference", "docs/reference.md", reference_markdown},
    {"page", "web/catalogue.js", page_module},
    {"page-data", "web/program-data.js", program_data_module},
    {"man-egascene", "dist/man/egascene.6", man_egascene},
    {"man-egascene-replay", "dist/man/egascene-replay.6", man_egascene_replay},
    {"man-egascene-dos-replay", "dist/man/egascene-dos-replay.6", man_egascene_dos_replay},
    {"bash-completion", "dist/bash-completion/egascene", bash_completion},
};

}  // namespace

// The span views static storage, so it outlives the call.
std::span<const Format> formats() { return kFormats; }

}  // namespace catalogue
