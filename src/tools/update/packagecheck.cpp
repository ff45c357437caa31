/*
 * Judges a package from its raw bytes alone, with OpenSSL for the signature and a small reader of
 * the archive's directory for the names. The checks share no state, and each refuses by returning
 * false. zipEntryNames lists what the archive stores, and isContainedEntryName then judges one
 * such name at a time.
 */
#include "tools/update/packagecheck.h"

#include <QtEndian>

#include <openssl/evp.h>

#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace update {

namespace {

constexpr int SignatureSize = 64;
constexpr int PublicKeySize = 32;

QByteArray strictBase64(const QByteArray &text)
{
    // The result converts to true only when decoding met no error; otherwise the empty array
    // returned here fails the caller's size test.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

// Neither reader checks bounds: the caller must first make sure that 2 or 4 bytes lie at `at`.
quint16 u16(const QByteArray &a, int at) { return qFromLittleEndian<quint16>(a.constData() + at); }
quint32 u32(const QByteArray &a, int at) { return qFromLittleEndian<quint32>(a.constData() + at); }

} // namespace

bool signatureVerifies(const QByteArray &data, const QByteArray &signatureBase64, const QString &publicKeyBase64)
{
    const QByteArray signature = strictBase64(signatureBase64);
    const QByteArray key = strictBase64(publicKeyBase64.toLatin1());
    if (signature.size() != SignatureSize || key.size() != PublicKeySize)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 hashes internally; the data therefore goes through the
    // one-shot EVP_DigestVerify below.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
           == 1;
}

bool zipEntryNames(const QByteArray &archive, QStringList *names)
{
    // The end record (22 bytes and a comment of at most 65535) points at the central directory.
    constexpr quint32 EndSignature = 0x06054b50;
    constexpr quint32 EntrySignature = 0x02014b50;
    constexpr int EndSize = 22;
    constexpr int EntrySize = 46;
    constexpr quint16 Utf8Flag = 0x0800;
    names->clear();
    const int size = archive.size();
    int end = -1;
    // Searches backwards from the last place the record fits: an archive of 100 bytes is tried
    // from offset 78 down to 0, one below 22 bytes not at all.
    for (int at = size - EndSize; at >= 0 && at >= size - EndSize - 0xffff; --at) {
        if (u32(archive, at) == EndSignature) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    const int count = u16(archive, end + 10);
    // Held in 64 bits so that a large offset plus the sizes added below cannot overflow; it is
    // compared with `end` before it is narrowed to int.
    qint64 at = u32(archive, end + 16);
    for (int i = 0; i < count; ++i) {
        if (at + EntrySize > end || u32(archive, int(at)) != EntrySignature)
            return false;
        const quint16 flags = u16(archive, int(at) + 8);
        const int nameLength = u16(archive, int(at) + 28);
        // An entry at 100 with an 8-byte name and neither extra field nor comment ends at 154,
        // where the next one must start.
        const qint64 next = at + EntrySize + nameLength + u16(archive, int(at) + 30) + u16(archive, int(at) + 32);
        if (next > end)
            return false;
        const QByteArray raw = archive.mid(int(at) + EntrySize, nameLength);
        // Decoded as the ZIP reader decodes it, so the two can be compared.
        *names << ((flags & Utf8Flag) ? QString::fromUtf8(raw) : QString::fromLocal8Bit(raw));
        at = next;
    }
    return true;
}

bool isContainedEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A directory entry ends in one slash.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The split keeps empty steps, so "a//b" is refused just as "a\..\b" is, which has become
    // "a/../b" by now.
    for (const QString &step : path.split(QLatin1Char('/'))) {
        if (step.isEmpty() || step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    }
    return true;
}

}}}} // namespace com::vorlen::pinwell::update
