// The alert e-mail of the notes form against the loopback mail server: each
// way of connecting, what reaches the recipient (envelope, login, headers,
// body lines, attached files), and the failures the user is told about.
#include "tests/client/notas/NotasPeer.h"
#include "system/IniFiles.h"
#include "system/Paths.h"
#include "tests/support/SmtpPeer.h"
#include "controls/FrmNotas.h"
#include "data/SClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTcpServer>

namespace {

// The flags are text because they go into the ini file just as given, so a case can also write a
// lower-case "s" and see how it is read.
struct TConfig {
    QString ssl, tls, exchange;
    quint16 port;
};

// Each test has its own mail server, a logged-in ADMIN and one form. Config writes the connection
// settings and Alerta saves a note through the form; the test then compares what the server
// received, in mail.Messages(), with what the user was shown, in Mensajes().
class CorreoTest : public NotasPeerTest {
protected:
    void SetUp() override {
        NotasPeerTest::SetUp();
        // If this fails, SetUp ends here and googletest still calls TearDown, which then resets a
        // forma that is null.
        ASSERT_TRUE(mail.Started()) << mail.Error().toStdString();
        // The variable belongs to the whole process, so TearDown removes it again before the next
        // test.
        qputenv("VESTREL_SMTP_CA_FILE", mail.CaFile().toUtf8());
        // ADMIN is the sender: this mailbox is expected later both as the envelope sender and as
        // the login name.
        sPeer->ExecSql("UPDATE GN_USUAR SET USU_MBOX = ?, PAS_MBOX = ? WHERE COD_USUA = 'ADMIN'",
                       {TSmtpPeerProcess::User(), TSmtpPeerProcess::Password()});
        // The accent makes the sender's name non-ASCII, so the check of the From header also
        // covers its encoding.
        sPeer->ExecSql("UPDATE GN_USUAR SET NOM_USUA = 'Administración' WHERE COD_USUA = 'ADMIN'");
        Login("ADMIN");
        // The default is STARTTLS with a login. Tests call Config again while the same form lives
        // on, so the settings have to be read when a mail is sent, not when the form is made.
        Config({"S", "S", "N", mail.StartTlsPort()});
        forma = std::make_unique<TFrmNotas>(host.get());
    }
    void TearDown() override {
        forma.reset();
        qunsetenv("VESTREL_SMTP_CA_FILE");
        NotasPeerTest::TearDown();
    }
    // Logs in by calling the server method on conn, the same connection that Alerta later hands to
    // the form.
    void Login(const QString& usuario) {
        QVariantList args{QVariantList{QString("a"), usuario, QString("b"), QString("D"), 1, QString("KVestrel"),
                                       QString("127.0.0.1"), QString("DCOM")},
                          QVariantList(), QString()};
        conn->GetServer().Call("ProgramLogin", args);
    }
    static void Config(const TConfig& c) {
        // The Windows path is mapped to a local one whose folder may not exist yet, so the folder
        // is made before the ini file is written.
        const QString archivo = MapWindowsPath("C:\\CORVANE\\Version\\Textos.ini");
        QDir().mkpath(QFileInfo(archivo).path());
        // Removing the old file leaves just the five keys below, with nothing carried over from an
        // earlier case.
        QFile::remove(archivo);
        TIniFile ini(archivo);
        ini.WriteString("CORREO", "SERVIDOR", "127.0.0.1");
        ini.WriteInteger("CORREO", "PORT", c.port);
        ini.WriteString("CORREO", "USEASSL", c.ssl);
        ini.WriteString("CORREO", "USETLS", c.tls);
        ini.WriteString("CORREO", "USEAEXCHANGE", c.exchange);
    }
    // Returns the full path, which goes into RUT_FILE. The QFile closes as it leaves scope, so the
    // data is written out before the form reads it.
    QString Archivo(const QString& nombre, const QByteArray& datos) {
        const QString ruta = QDir(sPeer->Root()).filePath(nombre);
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(datos);
        return ruta;
    }
    // Saves an alert note marked "Correo" for CONSULTA (after `antes` ran on the inserted note).
    void Alerta(const std::function<void(SClientDataSet*)>& antes = nullptr,
                const QList<std::pair<QString, QString>>& archivos = {}) {
        // Only the first modal request fills in a note; a later one during the same call is left
        // alone.
        bool mostrada = false;
        r.OnRequest = [&](const TDialogRequest& q) {
            if (q.kind != TDialogRequest::ModalForm || mostrada) return;
            mostrada = true;
            SClientDataSet* n = forma->QryGnNotas;
            n->Insert();
            n->FieldByName("TEM_NOTA")->SetAsString("Vencimiento de contrato");
            n->FieldByName("ALE_NOTA")->SetAsString("S");
            n->FieldByName("FEC_ALER")->SetAsDateTime(QDateTime(QDate(2027, 1, 15), QTime(0, 0)));
            n->FieldByName("USU_ALTE")->SetAsString("CONSULTA");
            // DES_NOT2 stays empty on purpose: the mail must go from "1:" to "3:", leaving out the
            // empty line but keeping the numbers.
            n->FieldByName("DES_NOT1")->SetAsString("Revisar la prórroga");
            n->FieldByName("DES_NOT3")->SetAsString("Llamar al jefe");
            n->FieldByName("LIT_NOTA")->SetAsString("Primera línea\nSegunda línea");
            if (antes) antes(n);
            // With files the note is posted twice. COR_ALER becomes "S" only before the second
            // Post, so the file rows already exist when the mail is built, and one message goes
            // out instead of two.
            if (!archivos.isEmpty()) {
                n->Post();
                for (const auto& [ruta, descripcion] : archivos) {
                    forma->QryGnNfile->Insert();
                    forma->QryGnNfile->FieldByName("RUT_FILE")->SetAsString(ruta);
                    forma->QryGnNfile->FieldByName("DES_FILE")->SetAsString(descripcion);
                    forma->QryGnNfile->Post();
                }
                n->Edit();
            }
            n->FieldByName("COR_ALER")->SetAsString("S");
            n->Post();
        };
        // The handler above runs inside this call. The tests look at the outcome as soon as it
        // returns, without waiting.
        forma->PGenerarNotas(host.get(), conn.get(), "ADMIN", "FrmPrueba", "Prueba de Notas", {}, {}, {});
        // The handler holds references to this call's locals, so it must not outlive the call.
        r.OnRequest = nullptr;
    }
    QStringList Mensajes() const { return r.Texts(); }
    static QString Texto(const QJsonObject& m) { return m["parsed"].toObject()["text"].toString(); }

    // Messages() grows over the whole test, so tests with several sends compare running totals.
    TSmtpPeerProcess mail;
    std::unique_ptr<TFrmNotas> forma;
};

TEST_F(CorreoTest, AlertReachesTheRecipientWithItsLinesAndFiles) {
    // The length is given because a QByteArray made from the literal alone would end at the zero
    // byte, after 9 bytes.
    const QByteArray pdf("%PDF-1.4\n\x00\x01\x02 binario\n", 20);
    const QString a = Archivo("x.pdf", pdf), b = Archivo("y.doc", "documento");
    Alerta(nullptr, {{a, "El contrato"}, {b, "La carta"}});
    const QList<QJsonObject> m = mail.Messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0]["mail_from"].toString(), TSmtpPeerProcess::User());
    EXPECT_EQ(m[0]["rcpt_tos"].toArray(), QJsonArray({"consulta@corvane.test"}));
    EXPECT_EQ(m[0]["login"].toString(), TSmtpPeerProcess::User());
    EXPECT_TRUE(m[0]["tls"].toBool());
    const QJsonObject p = m[0]["parsed"].toObject();
    EXPECT_EQ(p["subject"].toString(), "Vencimiento de contrato");
    EXPECT_TRUE(p["from"].toString().contains("Administración")) << p["from"].toString().toStdString();
    EXPECT_EQ(p["text_charset"].toString().toLower(), "utf-8");
    // The date is written day first. "Media" comes from the priority that the form sets when
    // ALE_NOTA becomes "S", as Alerta sets none. Each file adds its bare name, without the folder,
    // and its description.
    const QString esperado =
        "\nFecha: 15/01/2027\nPrioridad: Media\n\n1: Revisar la prórroga\n3: Llamar al jefe\nTexto: \n"
        "Primera línea\nSegunda línea\n\n\nArchivo: x.pdf\nEl contrato\nArchivo: y.doc\nLa carta";
    // Line ends are made equal and the outer blank space is cut, so the blank lines inside the
    // body still count.
    EXPECT_EQ(Texto(m[0]).replace("\r\n", "\n").trimmed(), esperado.trimmed());
    const QJsonArray adjuntos = p["attachments"].toArray();
    ASSERT_EQ(adjuntos.size(), 2);
    EXPECT_EQ(adjuntos[0].toObject()["filename"].toString(), "x.pdf");
    // The data arrives as Base64; decoding it compares the real bytes, the zero byte included.
    EXPECT_EQ(QByteArray::fromBase64(adjuntos[0].toObject()["data"].toString().toLatin1()), pdf);
    EXPECT_EQ(adjuntos[1].toObject()["filename"].toString(), "y.doc");
    EXPECT_EQ(QByteArray::fromBase64(adjuntos[1].toObject()["data"].toString().toLatin1()), "documento");
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("|").toStdString();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM GN_NOTAS WHERE COR_ALER = 'S'"), 1);
}

TEST_F(CorreoTest, ANewAlertCarriesOnlyItsOwnFiles) {
    // Note 1, on which the form opens, holds a private file.
    Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Privada");
    sPeer->ExecSql("INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE) VALUES ('FrmPrueba', 1, ?, ?)",
                   {Archivo("privado.txt", "secreto"), "Del expediente"});
    Alerta();
    const QList<QJsonObject> m = mail.Messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0]["parsed"].toObject()["attachments"].toArray().isEmpty());
    EXPECT_FALSE(Texto(m[0]).contains("privado.txt")) << Texto(m[0]).toStdString();
    EXPECT_FALSE(Texto(m[0]).contains("Del expediente"));
}

TEST_F(CorreoTest, EachConnectionSettingSendsOrStopsBeforeConnecting) {
    const struct {
        const char* caso;
        TConfig config;
        bool enviado;
        const char* listener;
        bool login;
        QString mensaje;
    } casos[] = {
        {"starttls", {"S", "S", "N", mail.StartTlsPort()}, true, "starttls", true, {}},
        {"implicit", {"S", "N", "N", mail.ImplicitPort()}, true, "implicit", true, {}},
        {"plain without login", {"N", "N", "S", mail.PlainPort()}, true, "plain", false, {}},
        {"lower-case s is no", {"s", "N", "S", mail.PlainPort()}, true, "plain", false, {}},
        {"no login offered, no tls", {"N", "N", "N", mail.PlainPort()}, true, "plain", false, {}},
        {"login offered without tls", {"N", "N", "N", mail.OpenPort()}, false, "", false, kCorreoClaveSinTls},
        {"starttls without ssl", {"N", "S", "N", mail.StartTlsPort()}, false, "", false, kCorreoTlsSinSsl},
    };
    int enviados = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Config(c.config);
        r.Clear();
        Alerta();
        const QList<QJsonObject> m = mail.Messages();
        if (c.enviado) {
            ASSERT_EQ(m.size(), ++enviados);
            EXPECT_EQ(m.last()["listener"].toString(), c.listener);
            EXPECT_EQ(m.last()["login"].toString().isEmpty(), !c.login);
            EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("|").toStdString();
        } else {
            EXPECT_EQ(m.size(), enviados);
            EXPECT_EQ(Mensajes(), QStringList({c.mensaje}));
        }
    }
}

TEST_F(CorreoTest, FailuresAreShownAndNeverUndoTheNote) {
    QTcpServer cerrado;
    ASSERT_TRUE(cerrado.listen(QHostAddress::LocalHost));
    const quint16 libre = cerrado.serverPort();
    cerrado.close();
    const QString paso13 = "Error enviando correo electrónico. \r\nESmtpError: ";
    const struct {
        const char* caso;
        std::function<void()> preparar;
        std::function<void(SClientDataSet*)> nota;
        QString empieza;
    } casos[] = {
        {"refused recipient",
         [&] { sPeer->ExecSql("UPDATE GN_USUAR SET USU_MBOX = 'refused@corvane.test' WHERE COD_USUA = 'CONSULTA'"); },
         nullptr, paso13},
        {"recipient without mailbox",
         [&] { sPeer->ExecSql("UPDATE GN_USUAR SET USU_MBOX = NULL WHERE COD_USUA = 'CONSULTA'"); }, nullptr, paso13},
        {"injected recipient",
         [&] {
             sPeer->ExecSql("UPDATE GN_USUAR SET USU_MBOX = ? WHERE COD_USUA = 'CONSULTA'",
                            {"consulta@corvane.test>\r\nRCPT TO:<otro@corvane.test"});
         },
         nullptr, paso13},
        {"two at signs",
         [&] { sPeer->ExecSql("UPDATE GN_USUAR SET USU_MBOX = 'a@b@corvane.test' WHERE COD_USUA = 'CONSULTA'"); },
         nullptr, paso13},
        {"connection refused", [&] { Config({"S", "N", "N", libre}); }, nullptr,
         "Imposible conectar con el servidor \"127.0.0.1\"\r"},
        {"settings file missing", [&] { QFile::remove(MapWindowsPath("C:\\CORVANE\\Version\\Textos.ini")); },
         nullptr, "Imposible conectar con el servidor \"\"\r"},
        {"non-ascii recipient, server without smtputf8",
         [&] { sPeer->ExecSql("UPDATE GN_USUAR SET USU_MBOX = 'josé@corvane.test' WHERE COD_USUA = 'CONSULTA'"); },
         nullptr, paso13},
        {"missing attachment", nullptr,
         [&](SClientDataSet*) {}, paso13},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        sPeer->ExecSql("UPDATE GN_USUAR SET USU_MBOX = 'consulta@corvane.test' WHERE COD_USUA = 'CONSULTA'");
        Config({"S", "S", "N", mail.StartTlsPort()});
        if (c.preparar) c.preparar();
        r.Clear();
        const int antes = Cuenta("SELECT COUNT(*) FROM GN_NOTAS");
        if (std::string(c.caso) == "missing attachment")
            Alerta(nullptr, {{QDir(sPeer->Root()).filePath("no-existe.pdf"), "Perdido"}});
        else
            Alerta(c.nota);
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM GN_NOTAS"), antes + 1);
        const QStringList textos = Mensajes();
        ASSERT_EQ(textos.size(), 1) << textos.join("|").toStdString();
        EXPECT_TRUE(textos[0].startsWith(c.empieza)) << textos[0].toStdString();
        if (std::string(c.caso).starts_with("non-ascii")) EXPECT_TRUE(textos[0].contains("josé@corvane.test"));
        if (std::string(c.caso) == "refused recipient") EXPECT_TRUE(textos[0].contains("550 5.1.1 Recipient refused"));
        EXPECT_FALSE(textos[0].contains(TSmtpPeerProcess::Password()));
    }
    EXPECT_TRUE(mail.Messages().isEmpty());
}

TEST_F(CorreoTest, HeaderInjectionStaysInTheSubjectAndASenderWithoutMailboxSendsNothing) {
    Alerta([](SClientDataSet* n) {
        // Copied into the header as it is, the part after the line break would become a header of
        // its own.
        n->FieldByName("TEM_NOTA")->SetAsString("Aviso\r\nBcc: otro@corvane.test");
    });
    QList<QJsonObject> m = mail.Messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0]["rcpt_tos"].toArray(), QJsonArray({"consulta@corvane.test"}));
    const QByteArray raw = TSmtpPeerProcess::Raw(m[0]);
    EXPECT_FALSE(raw.contains("\r\nBcc:")) << raw.left(400).toStdString();
    EXPECT_FALSE(m[0]["parsed"].toObject()["headers"].toObject().contains("Bcc"));

    // The sender loses the mailbox after the login and after the first mail, so it has to be read
    // again for the next one.
    sPeer->ExecSql("UPDATE GN_USUAR SET USU_MBOX = NULL, PAS_MBOX = NULL WHERE COD_USUA = 'ADMIN'");
    r.Clear();
    Alerta();
    // Still the one message from the first half. A sender without a mailbox is passed over in
    // silence, unlike a recipient without one, which shows an error.
    EXPECT_EQ(mail.Messages().size(), 1);
    EXPECT_TRUE(Mensajes().isEmpty());
}

}  // namespace
