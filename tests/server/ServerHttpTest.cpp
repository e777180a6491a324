/*
 * Drives the development server's HTTP side with cpp-httplib clients. On the http port, /form.cgi
 * takes multipart image uploads, and a 200 reply carries JSON whose filename is the query string
 * for /download-image.cgi. On the web port, the tests fetch secret detail pages and the download
 * page. The tests check that only real, size-limited images are kept and are served with their
 * true type and without extra bytes or metadata. They also check that names cannot reach files
 * outside the uploads folder, that page text is HTML-escaped, and that half-sent requests do not
 * block the web port.
 */
#include <httplib.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include "SecretPage.h"
#include "ServerFixture.h"

namespace {

class ServerHttp : public ServerFixture {
  protected:
    // Built on each use from the server's current port. The system picks that port, and a restart
    // may change it.
    httplib::Client http() { return httplib::Client("127.0.0.1", server->httpPort()); }
    httplib::Client web() { return httplib::Client("127.0.0.1", server->webPort()); }

    // Encodes a 64x48 image of one solid colour in the given Qt format and returns the file bytes.
    // A uniform colour lets tests check any pixel after a lossy round trip.
    static std::string image(const char* format) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(0xD0, 0x24, 0x6C));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes.toStdString();
    }

    // The form always declares fileext png, file.png and image/png, whatever the bytes really are,
    // so the server has to judge the content itself.
    httplib::Result upload(const std::string& bytes,
                           const std::string& operation = "upload_image") {
        const httplib::MultipartFormDataItems form{{"operation", operation, "", ""},
                                                   {"fileext", "png", "", ""},
                                                   {"file", bytes, "file.png", "image/png"}};
        return http().Post("/form.cgi", form);
    }

    // Counts plain files in the data folder's uploads directory. QDir lists nothing for a
    // directory that does not exist, so that case counts as 0.
    int storedFiles() const {
        return static_cast<int>(
            QDir(data.path() + QStringLiteral("/uploads")).entryList(QDir::Files).size());
    }
};

}  // namespace

// Uploads a PNG and a JPEG under the same png declaration. Each download must be labelled with the
// format's real type, keep the image size, and keep the centre colour within 4 per channel, which
// allows for JPEG loss.
TEST_F(ServerHttp, UploadedImagesComeBackWithTheirRealType) {
    for (const auto& [format, type] :
         {std::pair{"PNG", "image/png"}, std::pair{"JPEG", "image/jpeg"}}) {
        const std::string bytes = image(format);
        auto result = upload(bytes);
        ASSERT_TRUE(result) << format;
        ASSERT_EQ(result->status, 200) << result->body;
        const QString name = QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
                                 .object()
                                 .value(QStringLiteral("filename"))
                                 .toString();
        ASSERT_FALSE(name.isEmpty());
        auto download = http().Get(("/download-image.cgi?" + name).toStdString());
        ASSERT_TRUE(download);
        EXPECT_EQ(download->status, 200);
        EXPECT_EQ(download->get_header_value("Content-Type"), type);
        const QImage sent = QImage::fromData(QByteArray::fromStdString(bytes));
        // Decoded with the format given explicitly, so this pixel check does not depend on the
        // Content-Type header.
        const QImage stored = QImage::fromData(QByteArray::fromStdString(download->body), format);
        ASSERT_EQ(stored.size(), sent.size()) << format;
        const QColor centre = stored.pixelColor(32, 24);
        EXPECT_NEAR(centre.red(), 0xD0, 4) << format;
        EXPECT_NEAR(centre.green(), 0x24, 4) << format;
        EXPECT_NEAR(centre.blue(), 0x6C, 4) << format;
    }
}

// Four uploads are sent: plain text, a PNG cut to 40 bytes, a body of over 10 MiB, and a real PNG
// under an unknown operation. Each must get a status of 400 or more and a JSON body with an error
// key, and nothing may land in the uploads folder.
TEST_F(ServerHttp, AnythingButARealImageIsRefusedAndNothingStored) {
    std::string truncatedPng = image("PNG");
    truncatedPng.resize(40);
    // 10 << 20 is 10 MiB of 'x' after three leading bytes.
    const std::string bigJpeg = "\xFF\xD8\xFF" + std::string(10 << 20, 'x');
    for (const auto& [name, bytes, operation] :
         std::vector<std::tuple<const char*, std::string, std::string>>{
             {"text", "hello", "upload_image"},
             {"pngHeaderOnly", truncatedPng, "upload_image"},
             {"tooLarge", bigJpeg, "upload_image"},
             {"wrongOperation", image("PNG"), "delete_everything"}}) {
        auto result = upload(bytes, operation);
        ASSERT_TRUE(result) << name;
        EXPECT_GE(result->status, 400) << name;
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
                        .object()
                        .contains("error"))
            << name << ": " << result->body;
    }
    EXPECT_EQ(storedFiles(), 0);
}

// One real upload first makes the uploads folder exist. Every target here must then get 404: a
// relative path, its percent-encoded form, an absolute path, an empty name, no name at all, a
// well-shaped name that was never issued, and the database file at the root.
TEST_F(ServerHttp, NamesNeverReachOutsideTheUploads) {
    ASSERT_EQ(upload(image("PNG"))->status, 200);
    for (const char* target :
         {"/download-image.cgi?../server.db", "/download-image.cgi?%2e%2e%2fserver.db",
          "/download-image.cgi?/etc/passwd", "/download-image.cgi?", "/download-image.cgi",
          "/download-image.cgi?0123456789abcdef0123456789abcdef.png", "/server.db"}) {
        auto result = http().Get(target);
        ASSERT_TRUE(result) << target;
        EXPECT_EQ(result->status, 404) << target;
    }
}

// Publishes text with markup, an ampersand, quotes, apostrophes and a literal %4. The wx page must
// show all of it escaped, with %4 unchanged and no raw script tag. The wb page must load too. An
// unknown id, an unknown source, a non-numeric id and a missing id must each give 404.
TEST_F(ServerHttp, SecretPagesEscapeEveryText) {
    const Session me = signUp(QStringLiteral("13800000001"));
    const uint64_t secret =
        publish(me, QStringLiteral("<script>alert(1)</script> & \\\"引号\\\" %4 'x'"));
    auto page = web().Get(("/message/detail?from=wx&id=" + std::to_string(secret)).c_str());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    EXPECT_NE(page->body.find(
                  "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;引号&quot; %4 &#39;x&#39;"),
              std::string::npos)
        << page->body;
    EXPECT_NE(page->body.find("赞 0"), std::string::npos);
    auto weibo = web().Get(("/message/detail?from=wb&id=" + std::to_string(secret)).c_str());
    EXPECT_EQ(weibo->status, 200);
    for (const std::string target :
         {"/message/detail?from=wx&id=999", "/message/detail?from=qq&id=1",
          "/message/detail?from=wx&id=abc", "/message/detail?from=wx"}) {
        auto missing = web().Get(target.c_str());
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << target;
    }
}

// The web port's /download page answers 200 with exactly this UTF-8 HTML type and contains the
// expected text.
TEST_F(ServerHttp, InvitationsLinkToADownloadPage) {
    auto page = web().Get("/download");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("星笺"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

// With a 64 KiB cap, sends a 200 KiB upload two ways. The first is chunked, where no length is
// declared and the server has to count as it reads. The second is a normal form with its length
// known up front. Both must get 413 and store nothing.
TEST_F(ServerHttp, UploadsAreCappedHoweverTheyAreSent) {
    startServer(false, {}, {QStringLiteral("--limit"), QStringLiteral("upload-bytes=65536")});
    const std::string boundary = "xjboundary";
    // A hand-built multipart head: an operation field, then a file part whose body begins with
    // three bytes and is left open for the streamed filler.
    const std::string head = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"operation\"\r\n\r\n"
                             "upload_image\r\n--" +
                             boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; "
                             "filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8\xFF";
    const std::size_t total = 200 << 10;  // three times the cap
    std::size_t sent = 0;
    auto chunked = http().Post(
        "/form.cgi",
        [&](size_t, httplib::DataSink& sink) {
            if (sent == 0) sink.write(head.data(), head.size());
            const std::string piece(16 << 10, 'x');
            sink.write(piece.data(), piece.size());
            sent += piece.size();
            if (sent >= total) sink.done();
            return true;
        },
        "multipart/form-data; boundary=" + boundary);
    // If no response came, to_string names the transport error in the failure message.
    ASSERT_TRUE(chunked) << httplib::to_string(chunked.error());
    EXPECT_EQ(chunked->status, 413);

    // Here httplib builds the multipart body itself, so the server sees the whole size declared
    // before the body.
    auto declared = upload(head + std::string(total, 'x'));
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->status, 413);
    EXPECT_EQ(storedFiles(), 0);
}

// PNG compresses the uniform fill to a small file, so the upload itself is small while the decoded
// image would be large. The server must refuse it with 413.
TEST_F(ServerHttp, ImagesWithTooManyPixelsAreNotDecoded) {
    QImage huge(8000, 8000, QImage::Format_Mono);  // 64 million pixels in 8 MB
    huge.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(huge.save(&buffer, "PNG"));
    auto result = upload(bytes.toStdString());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413) << result->body;
    EXPECT_EQ(storedFiles(), 0);
}

// Two uploads are sent: a JPEG with a script appended after its data, and a PNG carrying a Comment
// text chunk. Each must come back as a decodable image with no script, no chunk key and no chunk
// text. The download must also carry nosniff, so browsers keep to the declared type.
TEST_F(ServerHttp, UploadsKeepOnlyTheirPixels) {
    const std::string script = "<html><script>alert(1)</script></html>";
    QImage tagged(64, 48, QImage::Format_RGB32);
    tagged.fill(QColor(0x4E, 0xA8, 0xDE));
    tagged.setText(QStringLiteral("Comment"), QStringLiteral("拍摄于人民广场"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(tagged.save(&buffer, "PNG"));
    // Confirms Qt really wrote the text chunk, so its absence after download means something.
    ASSERT_TRUE(png.contains("Comment"));
    for (const std::string& bytes : {image("JPEG") + script, png.toStdString()}) {
        auto stored = upload(bytes);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->status, 200) << stored->body;
        const std::string name = QJsonDocument::fromJson(QByteArray::fromStdString(stored->body))
                                     .object()
                                     .value(QStringLiteral("filename"))
                                     .toString()
                                     .toStdString();
        auto download = http().Get(("/download-image.cgi?" + name).c_str());
        ASSERT_TRUE(download);
        EXPECT_EQ(download->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(download->body.find("<script>"), std::string::npos);
        EXPECT_EQ(download->body.find("Comment"), std::string::npos);
        EXPECT_EQ(download->body.find("人民广场"), std::string::npos);
        EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(download->body)).isNull());
    }
}

// Twelve web connections each send a request line and an unfinished header, then stop. A normal
// GET with 3 s connect and read timeouts must still be answered.
TEST_F(ServerHttp, TricklingClientsHoldNoWorker) {
    std::vector<std::unique_ptr<QTcpSocket>> tricklers;
    for (int i = 0; i < 12; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server->webPort());
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write("GET /download HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
        socket->flush();
        tricklers.push_back(std::move(socket));
    }
    auto client = web();
    client.set_connection_timeout(3);
    client.set_read_timeout(3);
    auto page = client.Get("/download");
    ASSERT_TRUE(page) << "answered while twelve heads are still coming";
    EXPECT_EQ(page->status, 200);
}
