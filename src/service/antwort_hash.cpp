#include "service/antwort_hash.hpp"

#include <cstring>
#include <random>

namespace tandrel {

std::uint64_t antwort_hash(std::string_view bytes) {
  static const std::uint64_t SAAT = [] {
    std::random_device zufall;
    return (std::uint64_t{zufall()} << 32) ^ zufall();
  }();
  constexpr std::uint64_t K1 = 0x9E3779B97F4A7C15ull;
  constexpr std::uint64_t K2 = 0xC2B2AE3D27D4EB4Full;
  auto mischen = [](std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
  };
  // Four independent lanes, so that the multiplications overlap.
  std::uint64_t spur[4] = {SAAT, SAAT ^ K1, SAAT ^ K2, SAAT + K1 + K2};
  const char* p = bytes.data();
  std::size_t rest = bytes.size();
  while (rest >= 32) {
    for (std::uint64_t& h : spur) {
      std::uint64_t wort;
      std::memcpy(&wort, p, 8);
      h = ((h ^ (wort * K2)) << 31 | (h ^ (wort * K2)) >> 33) * K1;
      p += 8;
    }
    rest -= 32;
  }
  std::uint64_t h = spur[0] ^ mischen(spur[1]) ^ mischen(mischen(spur[2])) ^ (spur[3] * K2);
  while (rest >= 8) {
    std::uint64_t wort;
    std::memcpy(&wort, p, 8);
    h = mischen(h ^ (wort * K2)) * K1;
    p += 8;
    rest -= 8;
  }
  std::uint64_t ende = 0;
  std::memcpy(&ende, p, rest);
  h = mischen(h ^ (ende * K2) ^ (std::uint64_t{rest} << 56)) * K1;
  return mischen(h ^ bytes.size());
}

}  // namespace tandrel
