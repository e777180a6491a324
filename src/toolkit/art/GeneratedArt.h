#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Artwork that repeats, drawn in code: the twelve secret backgrounds
// ("img_secretCell_background_0" … 11) and the comment avatars ("0" for the secret's author,
// "1" … "20" for the others). The same index always gives the same picture.
class GeneratedArt {
  public:
    static constexpr int kBackgroundCount = 12;
    static constexpr int kAvatarCount = 21;

    // White text may stand anywhere below the top 15 % of a background (the buttons there sit
    // on discs of their own); measured in cells of a fortieth of the side, it keeps 4.5:1.
    static QImage background(int index, int side = 640);
    static QRect textRegion(int side);
    static int cellSize(int side);
    static QImage avatar(int index, int side = 80);
    // The picture for a resource name, or a null image when the name is not generated art.
    static QImage forName(const QString& name);
};
