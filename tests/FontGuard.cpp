// Without a font that has the Hungarian letters, windows render no text at all and screenshots
// and printed pages come out empty without any warning: fail loudly instead.
#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(FontGuard, DefaultFontHasHungarianLetters)
{
    const QFontMetrics fm(QApplication::font());
    EXPECT_TRUE(fm.inFont(QChar(0x0151))) << "the default font lacks 'ő': install fonts-dejavu-core";
    EXPECT_TRUE(fm.inFont(QChar(0x0171))) << "the default font lacks 'ű'";
}
