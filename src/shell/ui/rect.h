// The rectangle value held by rectangle properties, which clone it on assignment.
#pragma once

#include <QObject>

namespace com { namespace vorlen { namespace graphic {

class Rect : public QObject {
public:
    Rect() = default;
    Rect(int left, int top, int width, int height) : left(left), top(top), width(width), height(height) {}
    ~Rect() override = default;

    // A new parentless copy, owned by the caller.
    virtual Rect *clone() const { return new Rect(left, top, width, height); }
    virtual bool equals(const Rect *other) const
    {
        return other && left == other->left && top == other->top && width == other->width
               && height == other->height;
    }

    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

}}} // namespace com::vorlen::graphic
