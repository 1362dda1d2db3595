#include "platform/vision/blobresult.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Whether 8 bytes from p are all zero (alignment-free).
inline bool Zero8(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v == 0;
}

}  // namespace

CBlobResult::CBlobResult(const cv::Mat& source, const cv::Mat& mask, unsigned char background)
{
    if (source.empty() || source.type() != CV_8UC1)
        return;
    const bool masked = !mask.empty() && mask.type() == CV_8UC1 && mask.size() == source.size();
    // Foreground map with a border of background all round, so that the walk
    // over a pixel's neighbours needs no bounds test: 1 foreground, 2 taken.
    const int w = source.cols, h = source.rows, stride = w + 2;
    std::vector<unsigned char> fg(std::size_t(stride) * std::size_t(h + 2), 0);
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const unsigned char* s = source.ptr<unsigned char>(y);
        const unsigned char* m = masked ? mask.ptr<unsigned char>(y) : nullptr;
        unsigned char* f = fg.data() + std::size_t(y + 1) * std::size_t(stride) + 1;
        unsigned char acc = 0;
        if (m) {
            for (int x = 0; x < w; ++x) {
                f[x] = (s[x] != background) & (m[x] != 0);
                acc |= f[x];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                f[x] = s[x] != background;
                acc |= f[x];
            }
        }
        any |= acc != 0;
    }
    if (!any)
        return;  // the common case of a clean region costs next to nothing

    // Blobs in the order of their first pixel, row by row (as a labelling
    // pass numbers them), each walked from there.
    const int around[8] = {-stride - 1, -stride, -stride + 1, -1, 1, stride - 1, stride, stride + 1};
    std::vector<int> stack;
    const int last = stride * (h + 1);
    for (int start = stride; start < last;) {
        if (start + 8 <= last && Zero8(fg.data() + start)) {
            start += 8;
            continue;
        }
        if (fg[std::size_t(start)] != 1) {
            ++start;
            continue;
        }
        int area = 0, x0 = w, y0 = h, x1 = -1, y1 = -1;
        fg[std::size_t(start)] = 2;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++area;
            const int y = i / stride, x = i - y * stride;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            for (int k : around) {
                unsigned char& n = fg[std::size_t(i + k)];
                if (n == 1) {
                    n = 2;
                    stack.push_back(i + k);
                }
            }
        }
        m_Blobs.emplace_back(double(area), cv::Rect(x0 - 1, y0 - 1, x1 - x0 + 1, y1 - y0 + 1));
        ++start;
    }
}

CBlob* CBlobResult::GetBlob(int index)
{
    return index >= 0 && index < GetNumBlobs() ? &m_Blobs[std::size_t(index)] : nullptr;
}

const CBlob* CBlobResult::GetBlob(int index) const
{
    return index >= 0 && index < GetNumBlobs() ? &m_Blobs[std::size_t(index)] : nullptr;
}
