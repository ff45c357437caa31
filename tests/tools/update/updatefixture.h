// What the update tests stand in for: the maker's signing key, the packages it builds, and an
// HTTPS service on 127.0.0.1 with a certificate of its own that records what it is asked.
#pragma once

#include <QByteArray>
#include <QBuffer>
#include <QHostAddress>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QUrl>
#include <QtGui/private/qzipwriter_p.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace updatetest {

// An Ed25519 key made from a fixed seed byte, so two signers with different seeds disagree.
class Signer {
public:
    // The seed byte fills the whole 32-byte private key, so equal seeds give equal keys in every
    // run. If OpenSSL refuses, m_key stays null and publicKeyBase64() returns an empty string.
    explicit Signer(char seed = 7)
    {
        const QByteArray secret(32, seed);
        m_key.reset(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char *>(secret.constData()), 32));
    }
    // Encodes the 32 raw bytes of the public key, without any surrounding key format, which gives
    // 44 characters of Base64.
    QString publicKeyBase64() const
    {
        unsigned char raw[32];
        size_t length = sizeof raw;
        if (!m_key || EVP_PKEY_get_raw_public_key(m_key.get(), raw, &length) != 1)
            return QString();
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), int(length)).toBase64());
    }
    // Base64 of the 64-byte signature, as the service keeps it beside a package.
    QByteArray sign(const QByteArray &data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char signature[64];
        size_t length = sizeof signature;
        // Ed25519 hashes internally, so no digest is named, and it signs in a single call instead
        // of by updates. The 64 bytes become 88 characters; any failure gives an empty array.
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char *>(data.constData()),
                              size_t(data.size()))
                   != 1)
            return QByteArray();
        return QByteArray(reinterpret_cast<const char *>(signature), int(length)).toBase64();
    }

private:
    // Frees the key with OpenSSL's own function. As a unique_ptr member it also keeps a Signer
    // from being copied.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, &EVP_PKEY_free};
};

// One archive entry: a folder (name ending in "/"), a file, or a link to `data`.
struct Entry {
    enum Kind { Folder, File, Link };
    Kind kind;
    QString name;
    // Content of a file or target of a link; not used for a folder.
    QByteArray data;
};

// Entries are written in the given order and their names are handed on as they are, which lets a
// test build an archive with a name such as "../upgrade.bat".
inline QByteArray makeZip(const QList<Entry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QZipWriter writer(&buffer);
        for (const Entry &e : entries) {
            if (e.kind == Entry::Folder)
                writer.addDirectory(e.name);
            else if (e.kind == Entry::File)
                writer.addFile(e.name, e.data);
            else
                writer.addSymLink(e.name, QString::fromUtf8(e.data));
        }
        // Writes the archive's directory at the end; the buffer is complete only after this, so it
        // is read afterwards.
        writer.close();
    }
    return buffer.data();
}

// A self-signed certificate for 127.0.0.1 and its key.
inline bool makeCertificate(QSslCertificate *certificate, QSslKey *key)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), &X509_free);
    if (!pkey || !x509)
        return false;
    X509 *x = x509.get();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extension added below.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Valid from an hour ago, which tolerates small clock differences, until 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 30);
    X509_set_pubkey(x, pkey.get());
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    // Clients match an address against this list, so the address has to be entered as an IP and
    // not just as the common name.
    X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    if (!san)
        return false;
    X509_add_ext(x, san, -1);
    // X509_add_ext() stored a copy, so this one still has to be freed.
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers the fields set above.
    if (!X509_sign(x, pkey.get(), EVP_sha256()))
        return false;
    // Runs a PEM writer on a memory BIO and copies the text out before the BIO is freed. Failure
    // gives an empty array, which ends as a null certificate or key in the final check.
    auto pem = [](const std::function<int(BIO *)> &write) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        if (!bio || write(bio.get()) != 1)
            return QByteArray();
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio.get(), &data);
        return QByteArray(data, int(size));
    };
    *certificate = QSslCertificate(pem([x](BIO *b) { return PEM_write_bio_X509(b, x); }), QSsl::Pem);
    *key = QSslKey(pem([&pkey](BIO *b) {
                       return PEM_write_bio_PrivateKey(b, pkey.get(), nullptr, nullptr, 0, nullptr, nullptr);
                   }),
                   QSsl::Ec, QSsl::Pem);
    return !certificate->isNull() && !key->isNull();
}

// An HTTPS server on 127.0.0.1 that answers each path with a set reply and records every
// request. A path without a reply gets 404.
class HttpsServer : public QTcpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray headers; // extra header lines, each ending in CR LF
        bool silent = false; // accept, then never answer
    };
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    // Keyed by path without the query, so a reply fits whatever parameters are sent.
    QMap<QString, Reply> replies;
    QList<Request> requests;
    QSslCertificate certificate;

    // The certificate has to exist before the first connection. Port 0 picks a free port, so
    // base() and url() are meaningful only after this succeeded.
    bool start()
    {
        return makeCertificate(&certificate, &m_key) && listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
    QString url(const QString &path) const { return base() + path; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(m_key);
        // One buffer per connection, shared with the handler below, since a request may arrive in
        // several pieces and is answered only once the blank line after its headers is there.
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            const int end = received->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            answer(socket, received->left(end));
            received->clear();
        });
        // The socket removes itself after the connection closes, so finished connections do not
        // pile up under the server.
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    void answer(QSslSocket *socket, const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request request{first.value(0), first.value(1), {}};
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // Recorded before a reply is chosen, so requests that end in 404 or in silence are counted
        // too.
        requests << request;
        const QString path = QUrl(QString::fromUtf8(request.target)).path();
        Reply reply;
        if (replies.contains(path))
            reply = replies.value(path);
        else
            reply.status = 404;
        // Leaves the connection open without a word, so the client has to end the wait by its own
        // timeout.
        if (reply.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Length: "
                         + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n" + reply.headers + "\r\n"
                         + reply.body;
        socket->write(out);
        // Closes only after the bytes just written have gone out.
        socket->disconnectFromHost();
    }

    QSslKey m_key;
};

} // namespace updatetest
