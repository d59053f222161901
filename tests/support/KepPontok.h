#pragma once
// How many pixels of a picture (a grabbed widget, a screen area) show a colour, within a
// tolerance summed over red, green and blue.
#include <QColor>
#include <QImage>
#include <cstdlib>

inline int kozeliPontok(const QImage& kep, const QColor& szin, int tures = 60)
{
    int n = 0;
    for (int y = 0; y < kep.height(); ++y)
        for (int x = 0; x < kep.width(); ++x) {
            const QColor c = kep.pixelColor(x, y);
            n += std::abs(c.red() - szin.red()) + std::abs(c.green() - szin.green()) + std::abs(c.blue() - szin.blue()) < tures;
        }
    return n;
}
