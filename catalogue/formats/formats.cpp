#include "catalogue/formats/formats.h"

namespace catalogue {
namespace {

const Format kFormats[] = {
    {"reference", "docs/reference.md", reference_markdown},
    {"page", "web/catalogue.js", page_module},
    {"page-data", "web/program-data.js", program_data_module},
};

}  // namespace

std::span<const Format> formats() { return kFormats; }

}  // namespace catalogue
