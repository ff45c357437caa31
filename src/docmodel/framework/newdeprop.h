// Typed properties: one value of an owner element, with a plain setter for building and
// loading and a recorded setter (modify) for user changes.
#pragma once

#include <QColor>
#include <QString>
#include <functional>

#include "shell/ui/rect.h"
#include "docmodel/framework/documentelement.h"

namespace com { namespace vorlen { namespace doc {

class NewDeOwner;

class NewDeProp : public NewDocumentElement {
public:
    NewDeProp(const QString &key, NewDeOwner *owner, bool persistent);
    ~NewDeProp() override = default;

    // Recorded store of another property's value; the other is of the same member class.
    virtual void assign(NewDeProp *other) {}

protected:
    // The shared part of every modify once the value differs and the property is attached and
    // persistent: extend or start the owner's pending update, then tell the listener.
    void recordedStore(const std::function<void()> &store);
    // Whether modify may record: false after storing plainly (not persistent) or without a util.
    bool canRecord(const std::function<void()> &plainStore);
    // modify of a property that owns what it holds: takes `value` in every case and frees it
    // when nothing stores it (no util).
    template <class V>
    void modifyOwned(V *current, V *value, const std::function<void()> &store)
    {
        if (value == current)
            return;
        if (!canRecord(store)) {
            if (!util())
                delete value;
            return;
        }
        recordedStore(store);
    }
};

class NewDeString : public NewDeProp {
public:
    NewDeString(const QString &key, NewDeOwner *owner, bool persistent = true);
    QString typeName() const override { return QStringLiteral("String"); }
    void assign(NewDeProp *other) override;
    virtual QString get() const { return m_value; }
    virtual void set(const QString &value) { m_value = value; }
    virtual void modify(const QString &value);

private:
    QString m_value;
};

class NewDeBoolean : public NewDeProp {
public:
    NewDeBoolean(const QString &key, NewDeOwner *owner, bool persistent = true);
    QString typeName() const override { return QStringLiteral("boolean"); }
    void assign(NewDeProp *other) override;
    virtual bool get() const { return m_value; }
    virtual void set(bool value) { m_value = value; }
    virtual void modify(bool value);

private:
    bool m_value = false;
};

class NewDeDouble : public NewDeProp {
public:
    NewDeDouble(const QString &key, NewDeOwner *owner, bool persistent = true);
    QString typeName() const override { return QStringLiteral("double"); }
    void assign(NewDeProp *other) override;
    virtual double get() const { return m_value; }
    virtual void set(double value) { m_value = value; }
    // A NaN never equals anything, so it is always recorded; 0.0 equals -0.0.
    virtual void modify(double value);

private:
    double m_value = 0.0;
};

class NewDeULong : public NewDeProp {
public:
    NewDeULong(const QString &key, NewDeOwner *owner, bool persistent = true);
    QString typeName() const override { return QStringLiteral("ulong"); }
    void assign(NewDeProp *other) override;
    virtual quint64 get() const { return m_value; }
    virtual void set(quint64 value) { m_value = value; }
    virtual void modify(quint64 value);

private:
    quint64 m_value = 0;
};

class NewDeInt : public NewDeProp {
public:
    NewDeInt(const QString &key, NewDeOwner *owner, bool persistent = true);
    QString typeName() const override { return QStringLiteral("int"); }
    void assign(NewDeProp *other) override;
    virtual int get() const { return m_value; }
    virtual void set(int value) { m_value = value; }
    virtual void modify(int value);

private:
    int m_value = 0;
};

// Owns the Rect it holds (null at first); values are compared by identity.
class NewDeRect : public NewDeProp {
public:
    NewDeRect(const QString &key, NewDeOwner *owner, bool persistent = true);
    ~NewDeRect() override;
    QString typeName() const override { return QStringLiteral("Rect"); }
    void assign(NewDeProp *other) override;
    virtual graphic::Rect *get() const { return m_value; }
    virtual void set(graphic::Rect *value);
    // Takes ownership of value in every case: a value that is not stored is freed.
    virtual void modify(graphic::Rect *value);

private:
    graphic::Rect *m_value = nullptr;
};

// Owns the QColor it holds (never null); values are compared by identity.
class NewDeColor : public NewDeProp {
public:
    NewDeColor(const QString &key, NewDeOwner *owner, bool persistent = true);
    ~NewDeColor() override;
    QString typeName() const override { return QStringLiteral("Color"); }
    void assign(NewDeProp *other) override;
    virtual QColor *get() const { return m_value; }
    virtual void set(QColor *value);
    // Takes ownership of value in every case: a value that is not stored is freed.
    virtual void modify(QColor *value);

private:
    QColor *m_value;
};

// The value of one enumeration, kept as an int; its JSON type is the enumeration's name and
// its JSON value the enumerator's text (the util converts).
class NewDeEnumBase : public NewDeProp {
public:
    NewDeEnumBase(const QString &key, const QString &enumName, NewDeOwner *owner, bool persistent,
                  int initialValue);
    QString typeName() const override { return m_enumName; }
    void assign(NewDeProp *other) override;
    virtual int get() const { return m_value; }
    virtual void set(int value) { m_value = value; }
    virtual void modify(int value);

private:
    int m_value;
    QString m_enumName;
};

template <class E>
class NewDeEnum : public NewDeEnumBase {
public:
    NewDeEnum(const QString &key, const QString &enumName, NewDeOwner *owner, bool persistent = true,
              int initialValue = 0)
        : NewDeEnumBase(key, enumName, owner, persistent, initialValue)
    {
    }
    E value() const { return static_cast<E>(get()); }
};

}}} // namespace com::vorlen::doc
