#include "dbf/order.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <queue>

#include "dbf/internal.h"
#include "rt/failure.h"

#if defined(_WIN32) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dbf::detail {

namespace {

std::size_t run_bytes = 4u << 20;               // memory for one sorted run
constexpr std::size_t kReadBytes = 64u << 10;   // read buffer of one run while merging
constexpr std::size_t kWriteBytes = 1u << 20;   // write buffer of the runs and the order file
constexpr std::size_t kFanIn = 64;              // runs merged at once
constexpr std::uint32_t kPageEntries = 4096;    // entries per cached page of the order file
constexpr std::size_t kPages = 8;
constexpr std::uint32_t kShiftEntries = 16384;  // entries moved per step when shifting

// n bytes against n bytes, as unsigned, like memcmp. The memcmp of the Windows C runtime (Wine's
// among them) goes byte by byte, which made the sort of a long key there several times slower than
// on Linux: on Windows the bytes are compared sixteen (SSE2) or eight at a time.
int compare_bytes(const char* a, const char* b, std::size_t n) {
#ifdef _WIN32
#ifdef __SSE2__
  for (; n >= 16; a += 16, b += 16, n -= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
    if (differ != 0) {
      int i = __builtin_ctz(differ);
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
  }
#endif
  static_assert(std::endian::native == std::endian::little);
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; n > 0; ++a, ++b, --n) {
    auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
#else
  return n == 0 ? 0 : std::memcmp(a, b, n);
#endif
}

// (key, recno) against (key, recno), keys of equal length.
int compare_entry(std::string_view ka, std::uint32_t ra, std::string_view kb, std::uint32_t rb) {
  int c = compare_bytes(ka.data(), kb.data(), ka.size());
  if (c != 0) return c;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// A file removed when the object goes.
struct TempFile {
  rt::os::File file;
  ~TempFile() {
    if (file.is_open()) {
      std::string p = file.path();
      file.close();
      try {
        rt::os::remove_file(p);
      } catch (...) {
      }
    }
  }
};

// Buffered sequential writer.
class Writer {
 public:
  Writer(rt::os::File& f, std::uint64_t offset) : f_(f), at_(offset) { buf_.reserve(kWriteBytes); }
  void put(const char* p, std::size_t n) {
    if (buf_.size() + n > buf_.capacity()) flush();
    if (n > buf_.capacity()) {
      f_.write_at(at_, p, n);
      at_ += n;
      return;
    }
    buf_.insert(buf_.end(), p, p + n);
  }
  void flush() {
    if (!buf_.empty()) {
      f_.write_at(at_, buf_.data(), buf_.size());
      at_ += buf_.size();
      buf_.clear();
    }
  }
  std::uint64_t offset() const { return at_ + buf_.size(); }

 private:
  rt::os::File& f_;
  std::uint64_t at_;
  std::vector<char> buf_;
};

struct Run {
  std::uint64_t begin;  // entry index in its file
  std::uint64_t length;
};

// Reads the entries of one run through a small buffer.
class RunReader {
 public:
  RunReader(rt::os::File& f, const Run& r, std::size_t entry)
      : f_(f), next_(r.begin), left_(r.length), entry_(entry) {
    per_ = std::max<std::size_t>(1, kReadBytes / entry);
    buf_.resize(per_ * entry);
    refill();
  }
  bool done() const { return at_ >= have_; }
  const char* current() const { return buf_.data() + at_ * entry_; }
  void advance() {
    if (++at_ >= have_) refill();
  }

 private:
  void refill() {
    at_ = 0;
    have_ = static_cast<std::size_t>(std::min<std::uint64_t>(per_, left_));
    if (have_ == 0) return;
    std::size_t bytes = have_ * entry_;
    if (f_.read_at(next_ * entry_, buf_.data(), bytes) != bytes)
      throw rt::Failure("Sort " + f_.path() + ": the work file is shorter than written");
    next_ += have_;
    left_ -= have_;
  }
  rt::os::File& f_;
  std::uint64_t next_, left_;
  std::size_t entry_, per_, at_ = 0, have_ = 0;
  std::vector<char> buf_;
};

// Merges runs of `in` into one run written by `out_entry` for every entry in order.
void merge(rt::os::File& in, const std::vector<Run>& runs, std::size_t entry,
           const std::function<void(const char*)>& out_entry) {
  std::vector<std::unique_ptr<RunReader>> readers;
  for (const Run& r : runs) readers.push_back(std::make_unique<RunReader>(in, r, entry));
  auto greater = [&](std::size_t a, std::size_t b) {
    return compare_bytes(readers[a]->current(), readers[b]->current(), entry) > 0;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(greater)> heap(greater);
  for (std::size_t i = 0; i < readers.size(); ++i)
    if (!readers[i]->done()) heap.push(i);
  while (!heap.empty()) {
    std::size_t i = heap.top();
    heap.pop();
    out_entry(readers[i]->current());
    readers[i]->advance();
    if (!readers[i]->done()) heap.push(i);
  }
}

}  // namespace

std::size_t set_sort_memory(std::size_t bytes) {
  std::size_t old = run_bytes;
  run_bytes = bytes;
  return old;
}

Order::Order(std::size_t key_length, KeyOf key_of)
    : key_length_(key_length), key_of_(std::move(key_of)) {
  file_ = create_temp_file(rt::os::temp_dir(), "dbford");
}

Order::~Order() {
  std::string p = file_.path();
  file_.close();
  try {
    rt::os::remove_file(p);
  } catch (...) {
  }
}

void Order::build(std::uint32_t count, const Scan& scan) {
  drop_cache();
  size_ = 0;
  file_.truncate(0);
  const std::size_t entry = key_length_ + 4;
  const std::size_t per_run = std::max<std::size_t>(1, run_bytes / entry);

  TempFile work;
  std::vector<Run> runs;
  // The entries of the run being gathered fill the buffer from its front: `used` bytes of it.
  // (The buffer is sized once: a growing vector would clear every entry's bytes before they are
  // written, a call of the C runtime's memset per record.)
  std::vector<char> buf(std::min<std::size_t>(per_run, std::max<std::uint32_t>(count, 1)) * entry);
  std::size_t used = 0;
  std::vector<std::uint32_t> idx;
  std::unique_ptr<Writer> run_out;
  std::uint64_t entries_written = 0;

  // The last run, when it is the only one, goes straight into the order file.
  auto sort_buffer = [&]() {
    std::size_t n = used / entry;
    idx.resize(n);
    for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
    const char* base = buf.data();
    std::sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) {
      return compare_bytes(base + a * entry, base + b * entry, entry) < 0;
    });
  };
  auto spill = [&]() {
    if (used == 0) return;
    sort_buffer();
    if (!work.file.is_open()) {
      work.file = create_temp_file(rt::os::temp_dir(), "dbfrun");
      run_out = std::make_unique<Writer>(work.file, 0);
    }
    Run r{entries_written, idx.size()};
    for (std::uint32_t i : idx) run_out->put(buf.data() + std::size_t(i) * entry, entry);
    entries_written += idx.size();
    runs.push_back(r);
    used = 0;
  };

  scan([&](std::uint32_t recno, const char* key) {
    if (used + entry > buf.size()) {
      spill();
      // More records than counted: the buffer grows to a whole run.
      if (buf.size() < per_run * entry) buf.resize(per_run * entry);
    }
    char* at = buf.data() + used;
    if (key_length_) std::memcpy(at, key, key_length_);
    put_be32(at + key_length_, recno);
    used += entry;
  });

  Writer out(file_, 0);
  char le[4];
  auto emit = [&](const char* e) {
    put_le32(le, get_be32(e + key_length_));
    out.put(le, 4);
    ++size_;
  };

  if (runs.empty()) {
    sort_buffer();
    for (std::uint32_t i : idx) emit(buf.data() + std::size_t(i) * entry);
  } else {
    spill();
    run_out->flush();
    std::vector<char>().swap(buf);
    std::vector<std::uint32_t>().swap(idx);
    // Merge groups of runs until few enough are left for the last merge.
    while (runs.size() > kFanIn) {
      TempFile next;
      next.file = create_temp_file(rt::os::temp_dir(), "dbfrun");
      Writer w(next.file, 0);
      std::vector<Run> merged;
      std::uint64_t written = 0;
      for (std::size_t g = 0; g < runs.size(); g += kFanIn) {
        std::vector<Run> group(runs.begin() + g, runs.begin() + std::min(runs.size(), g + kFanIn));
        std::uint64_t n = 0;
        merge(work.file, group, entry, [&](const char* e) {
          w.put(e, entry);
          ++n;
        });
        merged.push_back({written, n});
        written += n;
      }
      w.flush();
      std::swap(work.file, next.file);
      runs = std::move(merged);
    }
    merge(work.file, runs, entry, emit);
  }
  out.flush();
  if (size_ != count)
    throw rt::Failure("Sort " + file_.path() + ": the order lost records");
}

std::uint32_t Order::recno_at(std::uint32_t position) {
  std::uint32_t index = position / kPageEntries;
  for (Page& p : pages_)
    if (p.index == index) {
      p.used = ++clock_;
      return p.entries[position % kPageEntries];
    }
  Page* slot;
  if (pages_.size() < kPages) {
    pages_.push_back({});
    slot = &pages_.back();
  } else {
    slot = &*std::min_element(pages_.begin(), pages_.end(),
                              [](const Page& a, const Page& b) { return a.used < b.used; });
  }
  std::uint32_t first = index * kPageEntries;
  std::uint32_t n = std::min(kPageEntries, size_ - first);
  std::vector<char> raw(std::size_t(n) * 4);
  if (file_.read_at(std::uint64_t(first) * 4, raw.data(), raw.size()) != raw.size())
    throw rt::Failure("Read file " + file_.path() + ": the order file is shorter than written");
  slot->index = index;
  slot->used = ++clock_;
  slot->entries.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) slot->entries[i] = get_le32(raw.data() + i * 4);
  return slot->entries[position % kPageEntries];
}

std::uint32_t Order::lower_bound(std::string_view key, std::uint32_t recno, std::uint32_t lo,
                                 std::uint32_t hi) {
  while (lo < hi) {
    std::uint32_t mid = lo + (hi - lo) / 2;
    std::uint32_t r = recno_at(mid);
    key_of_(r, scratch_);
    if (compare_entry(scratch_, r, key, recno) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

std::uint32_t Order::position_of(std::uint32_t recno, std::string_view key) {
  std::uint32_t p = lower_bound(key, recno, 0, size_);
  if (p < size_ && recno_at(p) == recno) return p;
  // Not where its key says: should not happen, as every write of the key moves the record.
  for (std::uint32_t i = 0; i < size_; ++i)
    if (recno_at(i) == recno) return i;
  throw rt::Failure("Order " + file_.path() + ": record " + std::to_string(recno) + " is missing");
}

void Order::write_entry(std::uint32_t position, std::uint32_t recno) {
  char le[4];
  put_le32(le, recno);
  file_.write_at(std::uint64_t(position) * 4, le, 4);
  for (Page& p : pages_)
    if (p.index == position / kPageEntries && position % kPageEntries < p.entries.size())
      p.entries[position % kPageEntries] = recno;
}

void Order::shift_up(std::uint32_t from, std::uint32_t to) {
  std::vector<char> buf;
  std::uint32_t end = to;
  while (end > from) {
    std::uint32_t begin = end - std::min(kShiftEntries, end - from);
    buf.resize(std::size_t(end - begin) * 4);
    file_.read_at(std::uint64_t(begin) * 4, buf.data(), buf.size());
    file_.write_at(std::uint64_t(begin + 1) * 4, buf.data(), buf.size());
    end = begin;
  }
  drop_cache();
}

void Order::shift_down(std::uint32_t from, std::uint32_t to) {
  std::vector<char> buf;
  std::uint32_t begin = from;
  while (begin < to) {
    std::uint32_t end = begin + std::min(kShiftEntries, to - begin);
    buf.resize(std::size_t(end - begin) * 4);
    file_.read_at(std::uint64_t(begin) * 4, buf.data(), buf.size());
    file_.write_at(std::uint64_t(begin - 1) * 4, buf.data(), buf.size());
    begin = end;
  }
  drop_cache();
}

std::uint32_t Order::insert(std::uint32_t recno, std::string_view key) {
  std::uint32_t p = lower_bound(key, recno, 0, size_);
  shift_up(p, size_);
  ++size_;
  write_entry(p, recno);
  return p;
}

std::uint32_t Order::move(std::uint32_t recno, std::string_view old_key, std::string_view new_key) {
  std::uint32_t from = position_of(recno, old_key);
  // Where it goes among the others: search with the record itself taken out of the picture.
  std::uint32_t to;
  if (compare_entry(new_key, recno, old_key, recno) < 0) {
    to = lower_bound(new_key, recno, 0, from);
    if (to < from) shift_up(to, from);
  } else {
    to = lower_bound(new_key, recno, from + 1, size_) - 1;
    if (to > from) shift_down(from + 1, to + 1);
  }
  if (to != from) write_entry(to, recno);
  return to;
}

void Order::clear() {
  drop_cache();
  size_ = 0;
  file_.truncate(0);
}

}  // namespace dbf::detail
