% Every class that MATLAB sees: a default object and a filled one of each class stored in NeXus
% files are written to a file and read back, and come back equal property by property. The classes
% are those of the generated class folder; a class without a write operation is not stored.
1;  % a script: the functions below are its own

function o = fill_properties(o)
  % Every property that holds a value takes another of its kind, drawn from its name; nested objects
  % are filled in turn and the object is marked valid. Empty properties (arrays the object may lack)
  % stay empty: their kind is not known here.
  p = properties(o);
  for k = 1:numel(p)
    name = p{k};
    v = o.(name);
    code = 100 + mod(sum(double(name) .* (1:numel(name))), 900);
    if isobject(v)
      if numel(v) == 1
        v = fill_properties(v);
      end
    elseif ischar(v)
      v = sprintf('t%d', code);
    elseif islogical(v)
      v = ~v;
    elseif isinteger(v)
      v = v + cast(code, class(v));
    elseif isnumeric(v) && ~isempty(v)
      v = reshape(code + 0.25 + (0:numel(v) - 1), size(v));
    end
    o.(name) = v;
  end
end

folder = fileparts(which('KRTbase'));
files = dir(fullfile(folder, 'KRT*.m'));
file = fullfile(pwd, 'round_trip.nxs');
% Classes with read and write operations whose file road stores nothing: the write prints its line
% or refuses. That they still do so is checked too.
kept_out = {'KRTdata_source', 'KRThistory', 'KRTpath', 'KRTstring_list'};
stored = 0;
for k = 1:numel(files)
  cls = files(k).name(1:end - 2);
  for filled = [false true]
    obj = feval(cls);
    if filled
      obj = fill_properties(obj);
    end
    what = sprintf('%s (%s)', cls, vx_ifelse(filled, 'filled', 'default'));
    if exist(file, 'file'), delete(file); end
    f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
    [out, msg] = vx_console(@() libvemoexc(cls, 'write', obj, f, ''));
    libvemoexc('KRTfileio', 'close', f);
    if ~isempty(strfind(msg, 'cannot find external function'))
      break;  % no read and write operations: not a stored class
    elseif any(strcmp(cls, kept_out))
      if isempty(msg) && isempty(regexprep(out, '\+VEMOEXC-I[^\n]*\n', ''))
        error('%s: the write of a class kept out of files printed nothing', what);
      end
      continue;
    end
    expect_equal(msg, '', [what ': write']);
    f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
    back = libvemoexc(cls, 'read', feval(cls), f, '');
    libvemoexc('KRTfileio', 'close', f);
    vx_expect_same(back, obj, what);
    stored = stored + filled;
  end
end
if stored < 30
  error('only %d classes were stored', stored);
end
fprintf('test_class_round_trip: %d classes stored, all checks passed\n', stored);
