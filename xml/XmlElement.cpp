/*
 * Holds the tree behind a parsed XML document and lets callers search it, copy it, destroy it and
 * turn it back into markup. Elements own their children by value, so an array that moves its
 * elements relies on the move constructor to point the grandchildren back at their new holder.
 * Copying and writing go through XmlTreeWalk, which climbs by parent link and finds the next
 * sibling by address, so both depend on those links being right. Lookups are linear scans over the
 * direct children or attributes. Running out of memory is reported by bool or null, and a failed
 * copy keeps what it managed to build.
 */
#include "xml/XmlElement.h"

#include <cstring>
#include <utility>

// Walks of whole subtrees. They follow the parent links (which the element
// keeps right whenever an array moves its elements) instead of recursing, so
// their stack use does not grow with the nesting depth.
class XmlTreeWalk {
public:
    // Visits `top` and its descendants in document order: enter(node) before
    // a node's children (answering whether to visit them), leave(node) after
    // them (only for nodes whose children were visited).
    template <class Enter, class Leave>
    static void visit(const XmlElement& top, Enter enter, Leave leave) {
        const XmlElement* node = &top;
        for (;;) {
            // A childless node gets no leave call even when enter answers true, so enter must
            // finish such a node itself.
            if (enter(*node) && !node->children_.empty()) {
                node = &node->children_[0];
                continue;
            }
            for (;;) {
                // This test comes before the parent link is read, because `top` may have no
                // parent, or may have siblings that are not part of the walk.
                if (node == &top) return;
                const XmlElement* parent = node->parent_;
                int next = indexInParent(*node) + 1;
                if (next < parent->children_.count()) {
                    node = &parent->children_[next];
                    break;
                }
                // No sibling is left, so the parent is finished too; the loop then looks for the
                // parent's own next sibling, or stops if the parent is `top`.
                node = parent;
                leave(*node);
            }
        }
    }

    // The position comes from the address within the parent's contiguous array: the third child
    // lies two elements past items() and gives 2. The node must have a parent and be stored in
    // that parent's array.
    static int indexInParent(const XmlElement& node) {
        return int(&node - node.parent_->children_.items());
    }

    // Copies the children of `source` (and theirs) under `target`, which has
    // none. Answers false when memory ran out and part was left out.
    static bool copyChildren(XmlElement& target, const XmlElement& source) {
        bool complete = true;
        const XmlElement* from = &source;
        XmlElement* to = &target;
        for (;;) {
            if (!from->children_.empty()) {
                XmlElement* child = nullptr;
                // Room for all the siblings is asked for at once, so that the later appends need
                // not move children already copied.
                if (to->children_.reserve(from->children_.count())) {
                    child = to->appendChild();
                }
                if (child != nullptr) {
                    from = &from->children_[0];
                    to = child;
                    complete &= to->copyOwnFields(*from);
                    continue;
                }
                // The children of this node are given up, but the walk goes on with its next
                // sibling, so as much as possible is copied.
                complete = false;
            }
            bool entered = false;
            // Climbs both trees in step until a sibling can be copied or `source` is reached. For
            // a source holding b (with child c) and d, the copy of c finds no sibling, climbs to
            // b, finds index 1 below the count of 2, and appends d beside the copy of b.
            while (from != &source && !entered) {
                const XmlElement* fromParent = from->parent_;
                XmlElement* toParent = to->parent_;
                int next = indexInParent(*from) + 1;
                if (next < fromParent->children_.count()) {
                    XmlElement* child = toParent->appendChild();
                    if (child != nullptr) {
                        from = &fromParent->children_[next];
                        to = child;
                        complete &= to->copyOwnFields(*from);
                        entered = true;
                        continue;
                    }
                    // The remaining siblings are skipped as well; the walk continues one level up.
                    complete = false;
                }
                from = fromParent;
                to = toParent;
            }
            if (!entered) return complete;
        }
    }

    // Writes the markup of `top` into `sink` (a counter or a writer).
    template <class Sink>
    static void writeMarkup(const XmlElement& top, Sink& sink) {
        visit(
            top,
            [&sink](const XmlElement& node) {
                // An element without a name writes no tag, attributes or text of its own, only
                // what its children write.
                if (node.name_.isNull()) return true;
                sink.put("<", 1);
                putQuoted(sink, node.name_);
                for (int i = 0; i < node.attributes_.count(); ++i) {
                    const XmlAttribute& attribute = node.attributes_[i];
                    sink.put(" ", 1);
                    putQuoted(sink, attribute.name);
                    sink.put("=", 1);
                    putQuoted(sink, attribute.value);
                }
                // Null and empty text are kept apart here: a childless element gives `<a />` for
                // null and `<a></a>` for empty.
                if (node.text_.isNull() && node.children_.empty()) {
                    sink.put(" />", 3);
                    return false;
                }
                sink.put(">", 1);
                // The text is one string without the positions of the children in it, so all of it
                // goes before the first child: `x<b/>y` inside an element comes out as `xy<b />`.
                if (!node.text_.isNull()) {
                    sink.put(node.text_.c_str(), node.text_.length());
                }
                // The walk calls leave only for nodes with children, so the close tag of a
                // childless one is written here.
                if (node.children_.empty()) {
                    putCloseTag(sink, node);
                    return false;
                }
                return true;
            },
            [&sink](const XmlElement& node) {
                if (!node.name_.isNull()) putCloseTag(sink, node);
            });
    }

private:
    template <class Sink>
    static void putCloseTag(Sink& sink, const XmlElement& node) {
        sink.put("</", 2);
        putQuoted(sink, node.name_);
        sink.put(">", 1);
    }

    // A name or value with a space in it is written inside double quotes;
    // nothing is escaped.
    template <class Sink>
    static void putQuoted(Sink& sink, const TextString& s) {
        if (s.isNull()) return;
        // Only the space character is looked for: `a b` is written as `"a b"`, while `ab` stays
        // bare.
        bool quote = std::memchr(s.c_str(), ' ', s.length()) != nullptr;
        if (quote) sink.put("\"", 1);
        sink.put(s.c_str(), s.length());
        if (quote) sink.put("\"", 1);
    }
};

namespace {

struct CountingSink {
    size_t length = 0;
    void put(const char*, size_t n) { length += n; }
};

// Does no bounds check: the buffer must have been sized by a CountingSink pass over the same
// unchanged tree.
struct WritingSink {
    char* next;
    void put(const char* s, size_t n) {
        std::memcpy(next, s, n);
        next += n;
    }
};

}  // namespace

// Memory running out leaves the copy incomplete; a copy has no way to say
// so, and the documents themselves are copied through XmlDocument::assign.
XmlElement::XmlElement(const XmlElement& other) {
    copyOwnFields(other);
    XmlTreeWalk::copyChildren(*this, other);
}

// The parent link is taken over because a move happens when the holding array relocates its
// elements, and the holder itself stays the same.
XmlElement::XmlElement(XmlElement&& other) noexcept
    : name_(std::move(other.name_)),
      text_(std::move(other.text_)),
      attributes_(std::move(other.attributes_)),
      children_(std::move(other.children_)),
      parent_(other.parent_),
      openLine_(other.openLine_),
      closeLine_(other.closeLine_),
      firstTextLine_(other.firstTextLine_),
      kind_(other.kind_) {
    // The direct children still point at the old address of this element. Deeper levels point at
    // their own holders and need no change.
    adoptChildren();
}

XmlElement::~XmlElement() {
    // Emptying the tree here leaves the children array with nothing to destroy, so its own
    // destructor does not recurse through the levels.
    destroyChildren();
}

void XmlElement::adoptChildren() {
    for (int i = 0; i < children_.count(); ++i) children_[i].parent_ = this;
}

// Destroys the subtree without recursion and without allocating: it goes down
// to a leaf, removes it from its parent (a childless element's destructor
// does not descend), and climbs back by the parent link.
void XmlElement::destroyChildren() {
    XmlElement* node = this;
    for (;;) {
        if (!node->children_.empty()) {
            // The last child is taken because it can be removed without shifting its siblings.
            // With children a (holding b) and c, the order of removal is c, b, a.
            XmlElement* last = &node->children_.last();
            last->parent_ = node;
            node = last;
            continue;
        }
        if (node == this) return;
        // The link must be read before the removal, which destroys the node that holds it.
        XmlElement* up = node->parent_;
        up->children_.removeLast();
        node = up;
    }
}

// Growing the array may move the existing children, so pointers to earlier siblings must not be
// kept across this call.
XmlElement* XmlElement::appendChild() {
    XmlElement* child = children_.append();
    if (child != nullptr) child->parent_ = this;
    return child;
}

// Copies what belongs to the element alone; its children and parent link are left untouched.
// Earlier attributes are replaced, not added to. When a string fails, the rest is still copied and
// false is answered at the end, but failing to get room for the attributes returns at once, before
// the line numbers and kind are set.
bool XmlElement::copyOwnFields(const XmlElement& other) {
    bool complete = name_.assign(other.name_.c_str(), other.name_.length()) &&
                    text_.assign(other.text_.c_str(), other.text_.length());
    attributes_.clear();
    if (!attributes_.reserve(other.attributes_.count())) return false;
    for (int i = 0; i < other.attributes_.count(); ++i) {
        const XmlAttribute& from = other.attributes_[i];
        // The append is not tested for null because the room was reserved above.
        XmlAttribute* to = attributes_.append();
        complete &= to->name.assign(from.name.c_str(), from.name.length()) &&
                    to->value.assign(from.value.c_str(), from.value.length());
        to->line = from.line;
    }
    openLine_ = other.openLine_;
    closeLine_ = other.closeLine_;
    firstTextLine_ = other.firstTextLine_;
    kind_ = other.kind_;
    return complete;
}

bool XmlElement::replaceContents(const XmlElement& other) {
    // Without this test, removing the contents would destroy the source before it is copied.
    if (&other == this) return true;
    // Must come first, since copyChildren expects a target without children.
    removeChildrenAndAttributes();
    bool complete = copyOwnFields(other);
    // The children are copied before `complete` is looked at, so a failure in the element's own
    // fields does not leave them out.
    return XmlTreeWalk::copyChildren(*this, other) && complete;
}

// The name, text and line numbers stay as they are.
void XmlElement::removeChildrenAndAttributes() {
    destroyChildren();
    attributes_.clear();
}

const char* XmlElement::value() const {
    return text_.c_str();
}

const char* XmlElement::name() const {
    return name_.c_str();
}

const char* XmlElement::text() const {
    return text_.c_str();
}

const XmlElement* XmlElement::parent() const {
    return parent_;
}

int XmlElement::countChildrenWhere(const char* tag, const char* attributeName,
                                   const char* attributeValue) const {
    int count = 0;
    for (int i = 0; i < children_.count(); ++i) {
        const XmlElement& child = children_[i];
        if (!child.name_.equalsIgnoreCase(tag)) continue;
        // Only the first attribute of that name is tested; a later duplicate with the wanted value
        // does not make the child count.
        const XmlAttribute* attribute = child.findAttribute(attributeName);
        if (attribute != nullptr &&
            attribute->value.equalsIgnoreCase(attributeValue)) {
            ++count;
        }
    }
    return count;
}

int XmlElement::countChildren(const char* tag) const {
    int count = 0;
    for (int i = 0; i < children_.count(); ++i) {
        if (children_[i].name_.equalsIgnoreCase(tag)) ++count;
    }
    return count;
}

int XmlElement::childCount() const {
    return children_.count();
}

const XmlElement* XmlElement::findChildWhere(const char* tag,
                                             const char* attributeName,
                                             const char* attributeValue,
                                             int index) const {
    if (index < 0) return nullptr;
    for (int i = 0; i < children_.count(); ++i) {
        const XmlElement& child = children_[i];
        if (!child.name_.equalsIgnoreCase(tag)) continue;
        const XmlAttribute* attribute = child.findAttribute(attributeName);
        if (attribute == nullptr ||
            !attribute->value.equalsIgnoreCase(attributeValue)) {
            continue;
        }
        // The index is used up by matching children only: with index 1 the first match lowers it
        // to 0 and the second is answered.
        if (index-- == 0) return &child;
    }
    return nullptr;
}

// Each call scans from the first child, so stepping through many children by rising index costs
// quadratic time; childAt reaches a position directly.
const XmlElement* XmlElement::findChild(const char* tag, int index) const {
    if (index < 0) return nullptr;
    for (int i = 0; i < children_.count(); ++i) {
        if (!children_[i].name_.equalsIgnoreCase(tag)) continue;
        if (index-- == 0) return &children_[i];
    }
    return nullptr;
}

// The index counts every child whatever its name, unlike that of findChild.
const XmlElement* XmlElement::childAt(int index) const {
    if (index < 0 || index >= children_.count()) return nullptr;
    return &children_[index];
}

int XmlElement::attributeCount() const {
    return attributes_.count();
}

// The parser keeps duplicate attributes; the first one wins here, and the others can be reached
// through attributeAt.
const XmlAttribute* XmlElement::findAttribute(const char* name) const {
    for (int i = 0; i < attributes_.count(); ++i) {
        if (attributes_[i].name.equalsIgnoreCase(name)) return &attributes_[i];
    }
    return nullptr;
}

const XmlAttribute* XmlElement::attributeAt(int index) const {
    if (index < 0 || index >= attributes_.count()) return nullptr;
    return &attributes_[index];
}

// Measures the markup first and writes it into one buffer of exactly that
// size, so that writing out a large tree costs no repeated reallocation.
TextString XmlElement::toXml() const {
    CountingSink counter;
    XmlTreeWalk::writeMarkup(*this, counter);
    TextString markup;
    char* buffer = markup.prepare(counter.length);
    // When there is no memory for the buffer, the string is answered as prepare left it, with no
    // markup written.
    if (buffer == nullptr) return markup;
    WritingSink writer{buffer};
    XmlTreeWalk::writeMarkup(*this, writer);
    return markup;
}

// The parser counts lines from 1, so 0 also means that no line was recorded, as for the first text
// line of an element holding only whitespace.
int32_t XmlElement::lineOf(int which) const {
    switch (which) {
    case XmlOpenLine: return openLine_;
    case XmlCloseLine: return closeLine_;
    case XmlFirstTextLine: return firstTextLine_;
    default: return 0;
    }
}

int32_t XmlElement::kind() const {
    return kind_;
}
