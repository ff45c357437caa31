// A stand-in for the web LaTeX renderer on 127.0.0.1, on the test's own thread: the request's
// nested event loop serves it. It records every request and answers with a status and a body,
// or not at all. While it lives it is the service the program asks.
#pragma once

#include "compute/python/latexrequest.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace latextest {

// One request as received; a header that was not sent leaves its field empty.
struct Request {
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;
};

class LatexService : public QObject {
public:
    int status = 200;
    QByteArray reply = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    bool silent = false;  // read requests, never answer
    QList<Request> requests;

    LatexService()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        // Without a port given the system picks a free one, so address() is right only after
        // listen().
        m_listening = m_server.listen(QHostAddress::LocalHost);
        com::vorlen::pinwell::ui::formula::setLatexServiceBase(address());
    }
    ~LatexService() override { com::vorlen::pinwell::ui::formula::setLatexServiceBase(QString()); }

    bool listening() const { return m_listening; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList bodies() const
    {
        QStringList out;
        for (const Request &r : requests)
            out << QString::fromLatin1(r.body);
        return out;
    }

private:
    void read(QTcpSocket *socket)
    {
        // A request may arrive in pieces; each socket's bytes gather here until headers and body
        // are complete.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request r;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        // Stays 0 without a Content-Length header, and the request then ends with its headers.
        int length = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toInt();
            else if (name == "content-type")
                r.contentType = value;
        }
        // The 4 is the blank line's \r\n\r\n: with headers ending at 100 and a body of 20, 124
        // bytes are needed.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        r.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        // Recorded before the silent check, so a test can see a request that gets no answer.
        requests << r;
        if (silent)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + (status < 300 ? " OK" : " Failed") +
                            "\r\nContent-Type: image/svg+xml\r\nContent-Length: " + QByteArray::number(reply.size()) +
                            "\r\nConnection: close\r\n\r\n" + reply;
        socket->write(answer);
        // Qt closes the connection only after the pending bytes are written, so the answer is not
        // cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    bool m_listening = false;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace latextest
