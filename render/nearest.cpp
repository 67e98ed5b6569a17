#include "render/nearest.h"

namespace render {

std::vector<int> NearestSources(int to, int from) {
  std::vector<int> sources(to > 0 ? to : 0);
  // The centre of dot d, (d + 1/2) * from / to, in whole numbers.
  for (int d = 0; d < to; ++d) sources[d] = static_cast<int>((2LL * d + 1) * from / (2LL * to));
  return sources;
}

}  // namespace render
