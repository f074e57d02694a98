% The data carriers of the instrument description through MATLAB: users, lattices, samples,
% apertures, attenuators, moderators and sources created, displayed, checked, written to a new NeXus
% file and read back equal; the moderator's pulse parameters, with and without, in MATLAB and in the
% file; the attenuator's dataset check; and the refusals of bad arguments.
E = @(t) ['+VEMOEXC-E, ' t];
empty = sprintf('+VEMOEXC-I, sendToBinding: zero size field\n');  % an array without elements goes back
att = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), [0 1 2], [0.5 0.25], [0.05 0.025]);
lat = libvemoexc('KRTlattice', 'create', KRTlattice(), ...
                 vx_with(KRTlattice(), 'a', 4.05, 'c', 6.6, 'gamma', 120, 'space_group', 'P 63/m m c'));
expect_equal(lat.base.valid, true, 'lattice for the sample');

% {class, fields given, console text of the create, entry name in the file}.
made = {
  'KRTuser',       {'name', 'Ada', 'affiliation', 'Engines', 'email', 'ada@example.org'},                '', ''
  'KRTlattice',    {'a', 4.05, 'b', 4.05, 'c', 6.6, 'gamma', 120, 'space_group', 'P 63/m m c'},          '', 'cell'
  'KRTsample',     {'name', 'vanadium', 'temperature', 4.2, 'uvec', [1 0 0], 'gonio', [0.5 -0.5 1], ...
                    'lattice', lat, 'shape', 'cylinder'},                                                 '', ''
  'KRTaperture',   {'name', 'slit', 'distance', 7.5, 'shape', 'rectangle', 'width', 0.05},                '', ''
  'KRTattenuator', {'name', 'absorber', 'material', 'B4C', 'thickness', 0.002, 'attenuation', att},       '', ''
  'KRTmoderator',  {'name', 'water', 'distance', 10.1, 'pulse_model', 'ikeda', 'pulse_pars', [1 2 3 4]}, '', ''
  'KRTsource',     {'facility_name', 'Northfell', 'frequency', 50},                                           '', ''
  'KRTmoderator',  {'name', 'bare', 'distance', 12},                                                   empty, 'bare'
};
objs = cell(rows(made), 1);
for k = 1:rows(made)
  [cls, fields, shown, entry] = made{k, :};
  T = feval(cls);
  in = vx_with(T, fields{:});
  [out, msg, o] = vx_console(@() libvemoexc(cls, 'create', T, in));
  what = sprintf('create of %s, row %d', cls, k);
  expect_equal({out, msg, class(o), o.base.valid}, {shown, '', cls, true}, what);
  for f = 1:2:numel(fields)
    expect_equal(o.(fields{f}), fields{f + 1}, [what ': ' fields{f}]);
  end
  expect_equal(libvemoexc(cls, 'check', o), int32(0), ['check of ' what]);
  lines = strsplit(evalc('libvemoexc(cls, ''display'', o);'), "\n");
  expect_equal(lines(1:2), {[' ' cls], '- base = KRTbase'}, ['display of ' what]);
  if ~isempty(entry), o.base.entry_name = entry; end
  objs{k} = o;
end
[user, lattice, sample, aperture, attenuator, moderator, source, bare] = objs{:};
expect_equal(bare.pulse_pars, [], 'a moderator without parameters comes back with none');
expect_equal(sample.lattice, lat, 'the sample holds its lattice');

% Display: the engine's lines, one per field; a nested object by its type label.
out = evalc('libvemoexc(''KRTsource'', ''display'', source);');
expect_equal(out, sprintf(' KRTsource\n- base = KRTbase\n- facility_name = ''Northfell''\n- frequency =  50.0\n'), ...
             'display of a source');
out = evalc('libvemoexc(''KRTmoderator'', ''display'', moderator);');
expect_equal(strsplit(strtrim(out), "\n")(end), {'- pulse_pars[4]'}, 'display of the pulse parameters');
out = evalc('libvemoexc(''KRTattenuator'', ''display'', attenuator);');
expect_equal(strsplit(strtrim(out), "\n")(end), {'- attenuation = KRTdataset_1d'}, 'display of an attenuator');

% Defaults: texts their field names (or as the class has it), numbers 0, vectors 0 0 0; a new
% sample's lattice is the lattice's default, invalid.
S = KRTsample();
expect_equal({S.name, S.chemical_formula, S.electric_coord, S.shape, S.uvec, S.gonio, S.mass, ...
              S.lattice.space_group, S.lattice.base.valid}, ...
             {'name', 'formula', 'coord', 'shape', [0 0 0], [0 0 0], 0, 'space_group', false}, 'sample defaults');
expect_equal({KRTsource().facility_name, KRTmoderator().pulse_model, KRTattenuator().material, ...
              KRTuser().telephone}, {'vemo', 'model', 'material', 'telephone'}, 'text defaults');

% Texts are cut to their field's width: a shape of 40 characters keeps its first 32.
long = repmat('abcdefghij', 1, 4);
s40 = libvemoexc('KRTsample', 'create', KRTsample(), vx_with(sample, 'shape', long));
expect_equal(s40.shape, long(1:32), 'shape cut to 32 characters');
m40 = libvemoexc('KRTmoderator', 'create', KRTmoderator(), vx_with(moderator, 'pulse_model', long));
expect_equal(m40.pulse_model, long(1:32), 'pulse model cut to 32 characters');

% A default aperture comes back valid; a default attenuator fails with its dataset's check (from
% MATLAB the empty arrays of a default dataset arrive as arrays without elements, its title as none).
[out, msg, a0] = vx_console(@() libvemoexc('KRTaperture', 'create', KRTaperture(), KRTaperture()));
expect_equal({out, msg, a0.base.valid, a0.name}, {'', '', true, 'name'}, 'default aperture created');
A = KRTattenuator();
title_missing = {E('dataset_1d+title array must be allocated (KRFcheck_dataset_1d)')};
expect_failure(@() libvemoexc('KRTattenuator', 'create', A, A), 'KRTattenuator_create', title_missing);
expect_failure(@() libvemoexc('KRTattenuator', 'check', A), 'KRTattenuator_check', title_missing);
no_signal = vx_with(attenuator, 'attenuation', vx_with(att, 'signal', [], 'error', []));
expect_failure(@() libvemoexc('KRTattenuator', 'create', A, no_signal), 'KRTattenuator_create', ...
               {E('must have at least one element in signal array (KRFcheck_dataset_1d)'), ...
                E('neither histogram or point data defined (KRFcheck_dataset_1d)')});

% A sample whose lattice is invalid is created all the same: its check passes.
[out, msg, s0] = vx_console(@() libvemoexc('KRTsample', 'create', KRTsample(), KRTsample()));
expect_equal({out, msg, s0.base.valid, s0.lattice.base.valid}, {'', '', true, false}, 'sample of an invalid lattice');

% NeXus: each class written to a new file and read back equal; the moderator without parameters
% goes in afterwards, its empty array noted on the way back.
file = fullfile(pwd(), 'parts.nxs');
stores = {
  'KRTuser', user, '', user
  'KRTlattice', lattice, 'cell', lattice
  'KRTsample', sample, '', sample
  'KRTaperture', aperture, '', aperture
  'KRTattenuator', attenuator, '', attenuator
  'KRTmoderator', moderator, '', moderator
  'KRTsource', source, '', source
};
vx_store_write(stores, file, sort({'user', 'cell', 'sample', 'aperture', 'attenuator', 'moderator', 'source'}));
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 3);
[out, msg, w] = vx_console(@() libvemoexc('KRTmoderator', 'write', bare, f, 'bare'));
expect_equal({out, msg, w}, {empty, '', bare}, 'write of a moderator without parameters');
libvemoexc('KRTfileio', 'close', f);
stores(:, 3) = {'user'; 'cell'; 'sample'; 'aperture'; 'attenuator'; 'moderator'; 'source'};
f = vx_store_read(stores, file);
[out, msg, r] = vx_console(@() libvemoexc('KRTmoderator', 'read', KRTmoderator(), f, 'bare'));
expect_equal({out, msg, r}, {empty, '', bare}, 'read of a moderator without parameters');
libvemoexc('KRTfileio', 'close', f);

% In the file: the pulse parameters as 64-bit reals, four of them; nested objects as groups of their
% own class inside their holder's group.
[st, header] = system(sprintf('h5dump -H -d /moderator/pulse_pars "%s"', file));
if st == 0
  expect_equal(~isempty(strfind(header, 'H5T_IEEE_F64LE')), true, 'pulse_pars stored as 64-bit reals');
  expect_equal(~isempty(strfind(header, 'SIMPLE { ( 4 ) / ( 4 ) }')), true, 'pulse_pars stored as 4 values');
  for g = {{'/attenuator/attenuation', 'NXKRTdataset_1d'}, {'/sample/lattice', 'NXKRTlattice'}, ...
           {'/moderator', 'NXKRTmoderator'}}
    [group, nx_class] = g{1}{:};
    [st, attr] = system(sprintf('h5dump -a %s/NX_class "%s"', group, file));
    expect_equal({st, ~isempty(strfind(attr, ['"' nx_class '"']))}, {0, true}, ['class of ' group]);
  end
end
delete(file);

% Refused arguments: too few, an object of another class, no objects at all.
expect_failure(@() libvemoexc('KRTmoderator', 'create'), 'KRTmoderator_create', ...
               {E('operation create needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)')});
expect_failure(@() libvemoexc('KRTsample', 'write', sample, KRTfileio()), 'KRTsample_write', ...
               {E('operation write needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)')});
expect_failure(@() libvemoexc('KRTsource', 'read', source), 'KRTsource_read', ...
               {E('operation read needs 3 argument(s) after the class and operation names, 1 given (KRBcheckArguments)')});
wrong = {
  'KRTmoderator', source, 'moderator'
  'KRTattenuator', aperture, 'attenuator'
  'KRTsample', lattice, 'sample'
  'KRTuser', 'Ada', 'user'
};
for k = 1:rows(wrong)
  [cls, arg, short] = wrong{k, :};
  expect_failure(@() libvemoexc(cls, 'create', feval(cls), arg), [cls '_create'], ...
                 {E(sprintf('argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class %s (%s_create)', ...
                            class(arg), cls))});
end
expect_failure(@() libvemoexc('KRTaperture', 'display', extend(KRTaperture(), 0)), 'KRTaperture_display', ...
               {E('0 size array (KRBdisplay)')});
disp('test_instrument_parts: all checks passed');
