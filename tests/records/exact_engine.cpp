// The engine on the same cases, printing what the Fortran reference prints.
// Usage: exact_engine W < write_cases.txt, exact_engine R < read_cases.txt
#include <bit>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "records/format.h"

namespace rec = rl::rec;

namespace {

// Replays each block of write_cases.txt: three header lines, then the counted cases. For each case
// it prints the format and the input, followed by the engine's output. The loop ends when no
// further kind line can be read.
int writes() {
  std::string kind, fmt, line, out;
  while (std::getline(std::cin, kind)) {
    std::getline(std::cin, fmt);
    std::getline(std::cin, line);
    long n = std::stol(line);
    for (long i = 0; i < n; ++i) {
      std::getline(std::cin, line);
      out.clear();
      int st;
      if (kind == "A") {
        size_t l = std::stoul(line);
        std::string txt;
        // A text case takes two lines, so the text line is read even for length 0; otherwise every
        // later read would be one line off.
        std::getline(std::cin, txt);
        txt.resize(l, ' ');
        std::printf("%s %zu\n", fmt.c_str(), l);
        st = rec::write(fmt, {rec::A(txt)}, out);
      } else {
        // Reals arrive as signed decimal integers holding their bits: 1065353216 prints as
        // 3F800000 and is written as 1.0.
        int32_t ib = static_cast<int32_t>(std::stol(line));
        std::printf("%s %08X\n", fmt.c_str(), static_cast<uint32_t>(ib));
        if (kind == "R") st = rec::write(fmt, {rec::R(std::bit_cast<float>(ib))}, out);
        else st = rec::write(fmt, {rec::I(static_cast<int32_t>(ib) + 0)}, out);
      }
      // A failed write drops any partial text and shows the status alone.
      if (st != rec::kOk) out = "engine status " + std::to_string(st) + "\n";
      std::fwrite(out.data(), 1, out.size(), stdout);
    }
  }
  return 0;
}

// Reads each case twice, first from the bare record ('I'), then from the same text ended by a
// newline, as in a file ('E').
int reads() {
  std::string head, fmt, line, record;
  while (std::getline(std::cin, head)) {
    int kind = 0, n = 0, tl = 0;
    std::sscanf(head.c_str(), "%d %d %d", &kind, &n, &tl);
    std::getline(std::cin, fmt);
    std::getline(std::cin, line);
    size_t l = std::stoul(line);
    std::getline(std::cin, record);
    record.resize(l, ' ');
    for (int internal = 1; internal >= 0; --internal) {
      // The fill shows up items that a successful read leaves unset: 7F7F7F7F for numbers, '#' for
      // texts.
      std::vector<int32_t> iv(static_cast<size_t>(n), 0x7F7F7F7F);
      std::vector<float> rv(static_cast<size_t>(n), std::bit_cast<float>(0x7F7F7F7F));
      size_t len = static_cast<size_t>(tl > 0 ? tl : 1);
      std::string tv(len * static_cast<size_t>(n), '#');
      // Kinds 4 to 6 are the list-directed forms of 1 to 3: kind 5 gives k = 2, reals, and its
      // format line is only printed.
      int k = kind > 3 ? kind - 3 : kind;
      rec::In item = k == 1   ? rec::Is(iv.data(), n)
                     : k == 2 ? rec::Rs(rv.data(), n)
                              : rec::As(tv.data(), static_cast<int>(len), n);
      std::string file = record + "\n";
      rec::RecordSource one(record);
      rec::TextSource whole(file);
      rec::Source& src = internal ? static_cast<rec::Source&>(one) : whole;
      int st = kind > 3 ? rec::read_list({item}, src) : rec::read(fmt, {item}, src);
      // Any positive status prints as 1, so only success, failure and the negative codes are told
      // apart.
      if (st > 0) st = 1;
      std::printf("%s [%s] %c %d", fmt.c_str(), record.c_str(), internal ? 'I' : 'E', st);
      if (st == 0)
        for (int i = 0; i < n; ++i) {
          if (k == 1) std::printf(" %08X", static_cast<uint32_t>(iv[static_cast<size_t>(i)]));
          else if (k == 2) std::printf(" %08X", std::bit_cast<uint32_t>(rv[static_cast<size_t>(i)]));
          else std::printf(" [%s]", tv.substr(static_cast<size_t>(i) * len, len).c_str());
        }
      std::printf("\n");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] == 'W') return writes();
  return reads();
}
