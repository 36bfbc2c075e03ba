// Three ways to bring a 1,000,000-player file (45 MB, in the page cache) through a
// name search: reads into a std::vector block, reads into a page-aligned block of
// the same size (what the account file does), and one mapping of the whole file,
// faulted in page by page or populated at once.
// Each looks at every record's first eight bytes, as the search does.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounts/player_record.h"
#include "scratch_files.h"

namespace {

constexpr std::int64_t players = 1'000'000;
constexpr std::size_t block_bytes = 4096 * accounts::record_length;

// How many of `count` records start with the eight bytes of `head`.
std::size_t heads_like(const char* records, std::size_t count, std::uint64_t head) {
  std::size_t same = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t other = 0;
    std::memcpy(&other, records + i * accounts::record_length, sizeof other);
    same += other == head;
  }
  return same;
}

std::uint64_t wanted_head() {
  const accounts::NameField name = accounts::name_field("NOBODY Here");
  std::uint64_t head = 0;
  std::memcpy(&head, name.data(), sizeof head);
  return head;
}

class OpenFile {
 public:
  OpenFile() : fd_(::open(bench::scratch().accounts(players).c_str(), O_RDONLY)) {
    if (fd_ < 0) throw std::runtime_error("cannot open the player file");
  }
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::size_t read_scan(int fd, char* block, std::size_t bytes = block_bytes) {
  std::size_t same = 0;
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, block, bytes, offset);
    if (got <= 0) break;
    same += heads_like(block, static_cast<std::size_t>(got) / accounts::record_length, wanted_head());
    offset += got;
  }
  return same;
}

void scan_vector_block(benchmark::State& state) {
  const OpenFile file;
  for (auto _ : state) {
    std::vector<char> block(block_bytes);
    benchmark::DoNotOptimize(read_scan(file.fd(), block.data()));
  }
  state.SetBytesProcessed(state.iterations() * players * static_cast<std::int64_t>(accounts::record_length));
}

// The block is range(0) pages, a whole number of records: 45 is the account file's.
void scan_aligned_block(benchmark::State& state) {
  const OpenFile file;
  constexpr std::align_val_t page{4096};
  const auto bytes = static_cast<std::size_t>(state.range(0)) * 4096;
  for (auto _ : state) {
    char* const block = static_cast<char*>(::operator new[](bytes, page));
    benchmark::DoNotOptimize(read_scan(file.fd(), block, bytes));
    ::operator delete[](block, page);
  }
  state.SetBytesProcessed(state.iterations() * players * static_cast<std::int64_t>(accounts::record_length));
}

// `flags` adds MAP_POPULATE to fill the page tables at once instead of fault by fault.
void scan_mapping(benchmark::State& state, int flags) {
  const OpenFile file;
  for (auto _ : state) {
    struct stat st {};
    ::fstat(file.fd(), &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    void* const map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | flags, file.fd(), 0);
    if (map == MAP_FAILED) throw std::runtime_error("cannot map the player file");
    benchmark::DoNotOptimize(
        heads_like(static_cast<const char*>(map), size / accounts::record_length, wanted_head()));
    ::munmap(map, size);
  }
  state.SetBytesProcessed(state.iterations() * players * static_cast<std::int64_t>(accounts::record_length));
}

BENCHMARK(scan_vector_block)->Unit(benchmark::kMillisecond);
BENCHMARK(scan_aligned_block)->Arg(9)->Arg(45)->Arg(225)->Arg(2025)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scan_mapping, faulted, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scan_mapping, populated, MAP_POPULATE)->Unit(benchmark::kMillisecond);

}  // namespace
