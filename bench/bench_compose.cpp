// Writing a secret: rendering a camera photo to its square, and one reverse-geocoding lookup.
#include <benchmark/benchmark.h>
#include <QPainter>

#include "platform/NearestCity.h"
#include "screens/compose/ImageEditorRendering.h"
#include "screens/compose/SecretPublisher.h"

namespace {

QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x3B, 0x2A, 0x6E));
    gradient.setColorAt(1, QColor(0xFF, 0xC8, 0x7A));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// "完成" on a 4000 × 3000 photo zoomed 1.5× and moved: a 4000 × 4000 square.
void BM_RenderSquareOf4000x3000(benchmark::State& state) {
    const QImage source = photo(4000, 3000);
    const QTransform transform =
        QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(-40, 10);
    for (auto _ : state) {
        QImage square = ImageEditorRendering::newTransformedImage(
            transform, source, 0, QSizeF(320, 320), QSizeF(426.67, 320));
        benchmark::DoNotOptimize(square.constBits());
    }
}
BENCHMARK(BM_RenderSquareOf4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The display copy of the same photo (1024 wide).
void BM_DisplayCopyOf4000x3000(benchmark::State& state) {
    const QImage source = photo(4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageEditorRendering::displayCopy(source).constBits());
}
BENCHMARK(BM_DisplayCopyOf4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the upload sends: the 4000 × 4000 square as JPEG at quality 0.5.
void BM_UploadBytesOf4000Square(benchmark::State& state) {
    const QImage square = photo(4000, 4000);
    for (auto _ : state)
        benchmark::DoNotOptimize(SecretPublisher::photoBytes(square).size());
}
BENCHMARK(BM_UploadBytesOf4000Square)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReverseGeocodeOneLookup(benchmark::State& state) {
    double latitude = 22.5431;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NearestCity::lookup(QGeoCoordinate(latitude, 114.0579)));
        latitude = latitude > 40 ? 22.5431 : latitude + 0.37;  // a different place each time
    }
}
BENCHMARK(BM_ReverseGeocodeOneLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
