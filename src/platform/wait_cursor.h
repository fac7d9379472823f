#pragma once
// The wait cursor for the length of an operation (a row search, a sort, a save). Scopes nest; the cursor
// goes back when the outermost one ends, also when the operation throws.

namespace vireth {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set;
};

} // namespace vireth
