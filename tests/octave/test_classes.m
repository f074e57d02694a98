% The generated MATLAB-side classes: defaults, nested objects, and extend with independent elements.
o = KRToptions();
expect_equal(class(o.base), 'KRTbase', 'nested base part');
expect_equal(o.base.entry_name, 'unknown', 'entry name');
expect_equal(o.base.initialised, int32(15738456), 'initialised marker');
expect_equal(o.base.valid, false, 'valid flag');
expect_equal([o.bgrd o.m_axis o.m_rebin o.d_int o.d_axis o.d_rebin o.ei], false(1, 7), 'switches');
a = extend(o, 3);
expect_equal(size(a), [1 3], 'extend size');
b = a(2);
b.base.entry_name = 'second';
a(2) = b;
expect_equal({a(1).base.entry_name, a(2).base.entry_name, a(3).base.entry_name}, {'unknown', 'second', 'unknown'}, ...
             'elements do not share storage');
expect_equal(size(extend(o, 0)), [1 0], 'extend to no elements');
expect_equal(class(extend(o, 0)), 'KRToptions', 'class of an empty extend');
disp('test_classes: all checks passed');
