#pragma once
// The platform's exception tree. Every error the module raises derives from
// Exception; ClassName() is what the error hand-off and the C boundary of the
// sibling libraries report.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message = {}) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& m) { FMessage = m; FUtf8 = m.toStdString(); }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    // A copy of the same class, so a handler may re-raise with another text.
    virtual Exception* Clone() const { return new Exception(*this); }
    [[noreturn]] virtual void Raise() const { throw *this; }

    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

#define VESTREL_EXCEPTION(Name, Base)                                           \
    class Name : public Base {                                                  \
    public:                                                                     \
        using Base::Base;                                                       \
        QString ClassName() const override { return QStringLiteral(#Name); }   \
        Exception* Clone() const override { return new Name(*this); }          \
        [[noreturn]] void Raise() const override { throw *this; }               \
    };

VESTREL_EXCEPTION(EConvertError, Exception)
VESTREL_EXCEPTION(EDatabaseError, Exception)
VESTREL_EXCEPTION(EHeapException, Exception)
VESTREL_EXCEPTION(EOutOfMemory, EHeapException)
VESTREL_EXCEPTION(EOutOfResources, EOutOfMemory)
VESTREL_EXCEPTION(EInOutError, Exception)
VESTREL_EXCEPTION(EAbort, Exception)  // the silent abort: never shown to the user

// Raises the silent abort.
[[noreturn]] inline void Abort() { throw EAbort(QStringLiteral("Operation aborted")); }
