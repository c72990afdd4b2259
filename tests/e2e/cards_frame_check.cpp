// cards_frame_check <frame.png> <cards.txt> <card width> <card height>:
// every card the table drew in the frame (its line of cards.txt, in the
// order they were drawn) is seen: the part of it no later card covers shows
// a card, not the green cloth under it. Prints how many cards were checked;
// exits 1 naming each card that is not seen, 2 on bad arguments.
#include "framecheck.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Drawn {
    int32_t card = 0, by = 0, left = 0, top = 0;
};

std::vector<Drawn> CardsOf(const std::string& file, const std::string& frame, bool& found)
{
    std::ifstream in(file);
    std::vector<Drawn> out;
    found = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name != frame) continue;
        found = true;
        for (std::string w; words >> w;) {
            Drawn d;
            if (std::sscanf(w.c_str(), "%d:%d:%d,%d", &d.card, &d.by, &d.left, &d.top) == 4) out.push_back(d);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: cards_frame_check <frame.png> <cards.txt> <card width> <card height>\n");
        return 2;
    }
    plat::imaging::Image image;
    if (!framecheck::ReadPicture(argv[1], image)) return 2;
    std::string frame = argv[1];
    frame = frame.substr(frame.find_last_of('/') + 1);
    frame = frame.substr(0, frame.rfind('.'));
    const int32_t w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    bool found = false;
    const std::vector<Drawn> cards = CardsOf(argv[2], frame, found);
    if (!found || cards.empty() || w < 20 || h < 20) {
        std::fprintf(stderr, "no cards of %s in %s\n", frame.c_str(), argv[2]);
        return 2;
    }
    constexpr int32_t kMargin = 6, kStep = 3;
    int32_t bad = 0, checked = 0;
    for (size_t i = 0; i < cards.size(); ++i) {
        const Drawn& c = cards[i];
        int32_t seen = 0, cloth = 0;
        for (int32_t y = c.top + kMargin; y < c.top + h - kMargin; y += kStep) {
            for (int32_t x = c.left + kMargin; x < c.left + w - kMargin; x += kStep) {
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                bool covered = false;
                for (size_t j = i + 1; j < cards.size() && !covered; ++j)
                    covered = x >= cards[j].left && x < cards[j].left + w && y >= cards[j].top && y < cards[j].top + h;
                if (covered) continue;
                ++seen;
                if (framecheck::Cloth(image.Pixel(x, y))) ++cloth;
            }
        }
        if (seen == 0) continue;  // wholly under later cards
        ++checked;
        // A card shows the cloth only through a corner's rounding, if at all.
        if (cloth * 4 > seen) {
            std::fprintf(stderr, "card %d (drawn by %d at %d,%d): %d of %d uncovered points show the cloth\n", c.card,
                         c.by, c.left, c.top, cloth, seen);
            ++bad;
        }
    }
    std::printf("%s: %d of %zu cards seen (the rest wholly covered)\n", frame.c_str(), checked - bad, cards.size());
    return bad == 0 ? 0 : 1;
}
