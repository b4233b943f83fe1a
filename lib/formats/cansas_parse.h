// The parse of a canSAS 1-D XML file for its reader: streamed from the
// file, never held whole. The tree keeps only the elements the reader looks
// at; the Idata rows of the data become numbers as they pass, so that
// memory stays within a small multiple of the file's size. No DTD or
// external entity is ever loaded and no entity expanded: a document that
// declares one, or refers to one, is refused where it does.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/metadata.h"
#include "formats/text.h"

namespace reducelib::formats {

// The Idata rows of one SASdata: Q in 1/A, I and dI in 1/cm; points.row
// holds the number of each row (rows without Q or I count, but give no point).
struct IdataRows {
  RawPoints points;
  size_t rows = 0;  // Idata rows met
  size_t without_idev = 0;
  std::vector<std::string> kept;  // intensity units kept as they are
  std::string units_seen;         // the unit of the first row's I
  // The names of the other elements of the rows (Qdev, dQw, dQl, Qmean,
  // Shadowfactor, ...), each once, in the order met.
  std::vector<std::string> others;
  size_t bad_row = 0;             // the first row that is wrong (0: none) and why
  std::string problem;
};

class CansasDoc {
 public:
  CansasDoc() = default;
  ~CansasDoc() { xmlFreeDoc(doc_); }
  CansasDoc(const CansasDoc&) = delete;
  CansasDoc& operator=(const CansasDoc&) = delete;

  xmlNodePtr root() const { return xmlDocGetRootElement(doc_); }
  // The rows of a SASdata element of the tree.
  IdataRows& rows(xmlNodePtr sasdata);

 private:
  friend Result<std::unique_ptr<CansasDoc>> parse_cansas(const std::string& path);
  xmlDocPtr doc_ = nullptr;
  std::vector<IdataRows> sets_;
};

Result<std::unique_ptr<CansasDoc>> parse_cansas(const std::string& path);

// Where the elements of a group of standard places stand below SASentry
// ("SASinstrument/SASdetector"); an aperture is one of the elements there.
const char* group_path(Group g);

}  // namespace reducelib::formats
