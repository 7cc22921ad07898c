"""Every image name the application's code asks for is a picture in the
bundle, no bundle file is empty or carries an escaped name, and the reader
of the code finds names along each way they reach UIImage::imageNamed."""
import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", ".."))
BUNDLE = os.path.join(ROOT, "data", "bundle")


def load_reader():
    path = os.path.join(ROOT, "tools", "bundle-image-names")
    loader = importlib.machinery.SourceFileLoader("bundle_image_names", path)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


names = load_reader()
SIGNATURES = {".png": b"\x89PNG\r\n\x1a\n", ".jpg": b"\xff\xd8\xff"}


class BundleHoldsEveryPicture(unittest.TestCase):
    def test_every_name_the_code_uses_is_a_picture_in_the_bundle(self):
        found = names.scan(ROOT)
        self.assertGreater(len(found), 50, "the reader of the code found almost nothing")
        missing = []
        for name, where in sorted(found.items()):
            base, ext = os.path.splitext(names.bundle_file(name))
            candidates = [base + ext, base + "@2x" + ext]
            present = [c for c in candidates if os.path.isfile(os.path.join(BUNDLE, c))]
            if not present:
                missing.append("%s (%s)" % (name, where))
            for c in present:
                with open(os.path.join(BUNDLE, c), "rb") as f:
                    self.assertEqual(f.read(len(SIGNATURES[ext])), SIGNATURES[ext], "%s is not a %s" % (c, ext))
        self.assertEqual(missing, [], "names the code uses without a picture in data/bundle")

    def test_no_bundle_file_is_empty_or_has_an_escaped_name(self):
        for folder, _, files in os.walk(BUNDLE):
            for f in files:
                path = os.path.join(folder, f)
                self.assertNotIn("\\", f, "escaped file name: %r" % path)
                self.assertTrue(f.isprintable(), "unprintable file name: %r" % path)
                self.assertGreater(os.path.getsize(path), 0, "empty file: %s" % path)


class ReaderFollowsTheCode(unittest.TestCase):
    SOURCE = textwrap.dedent('''\
        // imageNamed("in_a_comment") names nothing.
        #include "app/screen/Names.h"
        const char* iconForKind(int kind) {
            switch (kind) {
            case 0: return "returned_icon";
            default: return "other_returned_icon";
            }
        }
        template <class T>
        std::shared_ptr<T> pictureButton(const char* normal, const char* title, const char* selected) {
            auto b = T::make();
            b->setImage(UIImage::imageNamed(normal));
            b->setTitle(title);
            if (selected) b->setSelectedImage(UIImage::imageNamed(selected));
            return b;
        }
        void setBack(const std::string& imageOrTitle) {
            if (!UIImage::imageNamed(imageOrTitle)) label->setText(imageOrTitle);
        }
        struct Target { int tag; const char* normal; const char* pressed; };
        const Target kTargets[] = {
            {1, "row_normal", "row_pressed"},
        };
        void Screen::viewDidLoad() {
            view->setImage(UIImage::imageNamed(on ? "ternary_on" : "ternary_off"));
            auto b = pictureButton<UIButton>("helper_normal", "A title", "helper_selected");
            names_ = {"listed_a", "listed_b"};
            std::string icon = names_[row];
            cell->setImage(UIImage::imageNamed(icon));
            badge->setImage(UIImage::imageNamed(iconForKind(kind)));
            other->setImage(UIImage::imageNamed(entry["key_not_a_picture"].text()));
            for (const auto& t : kTargets) button->setImage(UIImage::imageNamed(t.normal));
            setBack("a title tried as a picture");
            dictionary = Value::dict({{"dict_key", 1}});
            search->setImage(UIImage::imageNamed(kSearchPicture));
        }
        ''')

    def test_names_are_found_along_each_way_and_nowhere_else(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "app", "screen"))
            os.makedirs(os.path.join(root, "data", "bundle"))
            with open(os.path.join(root, "app", "screen", "Screen.cpp"), "w", encoding="utf-8") as f:
                f.write(self.SOURCE)
            with open(os.path.join(root, "app", "screen", "Names.h"), "w", encoding="utf-8") as f:
                f.write('inline constexpr const char* kSearchPicture = "from_a_header";\n')
            with open(os.path.join(root, "data", "bundle", "menu.plist"), "w", encoding="utf-8") as f:
                f.write("<plist><dict><key>image</key><string>from_plist</string></dict></plist>")
            found = set(names.scan(root))
        self.assertEqual(found, {"returned_icon", "other_returned_icon", "row_normal", "row_pressed",
                                 "ternary_on", "ternary_off", "helper_normal", "helper_selected",
                                 "listed_a", "listed_b", "from_plist", "from_a_header"})


if __name__ == "__main__":
    unittest.main(verbosity=2)
