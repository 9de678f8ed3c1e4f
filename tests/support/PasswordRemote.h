/*
 * Speaks just enough HTTP on the loopback address to make a client show its credentials. Each
 * connection gets its own buffer, from which serve() cuts complete request heads; answer() records
 * the Authorization value, replies without a body and closes. It all runs through signals, so a
 * test must not block the event loop while it waits for a client.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <memory>

// A remote that wants a password: every request without credentials gets 401, a request with
// them gets 404. Served by the test's event loop. Only the Services tests link Qt Network.
class PasswordRemote
{
public:
    PasswordRemote()
    {
        // No port is given, so the system picks a free one, which port() reports.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // The Authorization header of every request, empty where there was none.
    QList<QByteArray> authorizations() const { return m_authorizations; }

private:
    void serve(QTcpSocket *socket)
    {
        // Lives as long as the readyRead connection, because a head may arrive split over several
        // reads.
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            while (received->contains("\r\n\r\n")) {
                const qsizetype end = received->indexOf("\r\n\r\n");
                const QByteArray head = received->left(end);
                received->remove(0, end + 4);
                answer(socket, head);
            }
        });
    }

    void answer(QTcpSocket *socket, const QByteArray &head)
    {
        QByteArray authorization;
        // "Authorization: Basic abc\r" gives "Basic abc": mid(14) skips the name and colon, and
        // trimmed() drops the space and the \r that split('\n') leaves.
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("authorization:"))
                authorization = line.mid(14).trimmed();
        m_authorizations.append(authorization);
        if (authorization.isEmpty())
            socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"t\"\r\n"
                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
        else
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Closes only after the pending response has been written.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QByteArray> m_authorizations;
};

